#include "src/Main.hpp"

#include <cmath>

#include "runtime/number_text.hpp"
#include "runtime/output.hpp"

namespace areas {
namespace {

// The binary64 value nearest to pi.
constexpr double kPi = 3.141592653589793;

constexpr double kA = 0.0;
constexpr double kB = 3456.0;
constexpr std::int64_t kN = 10'000'000;

}  // namespace

double trigo(double x) {
  const double t = std::tan(x);
  const double s = std::sin(x);
  const double q = x / kPi;
  const double u = s + q;
  return u * t;
}

double quadrado(double x) {
  return std::pow(x, 2.0);
}

double trap(Integrand f, double a, double b, std::int64_t n, double h) {
  const double fa = f(a);
  const double fb = f(b);
  if (n <= 1)
    return h * ((fa + fb) / 2.0);
  double s = 0.0;
  // Each point is formed afresh from a, so no rounding error accumulates
  // along the grid.
  for (std::int64_t i = 1; i < n; ++i) {
    const double x = a + (static_cast<double>(i) * h);
    s = s + f(x);
  }
  return h * (((fa + fb) / 2.0) + s);
}

double area(Integrand f, double a, double b, std::int64_t n) {
  const double h = (b - a) / static_cast<double>(n);
  return trap(f, a, b, n, h);
}

void main() {
  rt::writeText("Área sequencial: ");
  rt::writeLine(rt::numberText(area(trigo, kA, kB, kN)));
}

}  // namespace areas
