// The floor that areas is measured against: the same points, the same
// integrand arithmetic and the same schedule, with no runtime around it.
// One pass over the whole grid; two chunks on two threads; two chunks one
// after the other. The tests hold the program's values against these, so this
// file must share no code with it.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace {

constexpr double kPi = 3.141592653589793;

double integrand(double x) {
  const double t = std::tan(x);
  const double s = std::sin(x);
  const double q = x / kPi;
  const double u = s + q;
  return u * t;
}

double trapezoid(double a, double b, std::int64_t n, double h) {
  const double fa = integrand(a);
  const double fb = integrand(b);
  if (n <= 1)
    return h * ((fa + fb) / 2.0);
  double s = 0.0;
  for (std::int64_t i = 1; i < n; ++i)
    s = s + integrand(a + (static_cast<double>(i) * h));
  return h * (((fa + fb) / 2.0) + s);
}

struct Chunks {
  double a, h, m;
  std::int64_t count;
  double area(std::int64_t i) const {
    const double left = a + ((static_cast<double>(i) * m) * h);
    const double right = left + (m * h);
    return trapezoid(left, right, count, (right - left) / m);
  }
};

}  // namespace

int main() {
  constexpr double a = 0.0;
  constexpr double b = 3456.0;
  constexpr std::int64_t n = 10'000'000;
  constexpr std::int64_t k = 2;
  const double h = (b - a) / static_cast<double>(n);
  std::printf("%.17g\n", trapezoid(a, b, n, h));

  const Chunks chunks{a, h, static_cast<double>(n / k), n / k};
  double v0 = 0.0;
  double v1 = 0.0;
  std::thread first([&] { v0 = chunks.area(0); });
  std::thread second([&] { v1 = chunks.area(1); });
  first.join();
  second.join();
  std::printf("%.17g\n", (0.0 + v0) + v1);

  std::printf("%.17g\n", (0.0 + chunks.area(0)) + chunks.area(1));
}
