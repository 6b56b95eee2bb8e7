#include "src/Main.hpp"

#include <cmath>
#include <vector>

#include "runtime/scheduler/deferred.hpp"
#include "runtime/text/number_text.hpp"
#include "runtime/text/output.hpp"

namespace areas {
namespace {

// The binary64 value nearest to pi.
constexpr double kPi = 3.141592653589793;

constexpr double kA = 0.0;
constexpr double kB = 3456.0;
constexpr std::int64_t kN = 10'000'000;
constexpr std::int64_t kK = 2;  // chunks of the concurrent and the parallel line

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

namespace {

// n div k rounded toward minus infinity, for k >= 1; cannot overflow.
std::int64_t floorQuotient(std::int64_t n, std::int64_t k) {
  return n >= 0 ? n / k : ((n + 1) / k) - 1;
}

// The chunk values added from +0.0 in chunk order, the running sum on the left.
double sumInChunkOrder(const std::vector<double>& values) {
  double sum = 0.0;
  for (const double v : values)
    sum = sum + v;
  return sum;
}

}  // namespace

ChunkSplit chunkSplit(Integrand f, double a, double b, std::int64_t n, std::int64_t k) {
  const std::int64_t m = floorQuotient(n, k);
  const double M = static_cast<double>(m);
  const double h = (b - a) / static_cast<double>(n);
  return ChunkSplit{f, a, m, M, h};
}

ChunkBounds chunkBounds(const ChunkSplit& split, std::int64_t i) {
  const double I = static_cast<double>(i);
  const double p = (I * split.M) * split.h;
  const double L = split.a + p;
  const double w = split.M * split.h;
  const double R = L + w;
  const double s = (R - L) / split.M;
  return ChunkBounds{L, R, s};
}

double chunkArea(const ChunkSplit& split, std::int64_t i) {
  const ChunkBounds chunk = chunkBounds(split, i);
  return trap(split.f, chunk.left, chunk.right, split.m, chunk.step);
}

double areaPar(Integrand f, double a, double b, std::int64_t n, std::int64_t k) {
  if (k <= 0)
    return 0.0;
  const ChunkSplit split = chunkSplit(f, a, b, n, k);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i) {
    // Made just before it is offered, so no slot can have computed it yet.
    const rt::Deferred<double> chunk([split, i] { return chunkArea(split, i); });
    chunk.offer();
    values.push_back(chunk.value());
  }
  return sumInChunkOrder(values);
}

double areaCon(Integrand f, double a, double b, std::int64_t n, std::int64_t k) {
  if (k <= 0)
    return 0.0;
  const ChunkSplit split = chunkSplit(f, a, b, n, k);
  std::vector<ASync<double>> handles;
  handles.reserve(static_cast<std::size_t>(k));
  for (std::int64_t i = 0; i < k; ++i)
    handles.push_back(async([split, i] { return chunkArea(split, i); }));
  std::vector<double> values;
  values.reserve(handles.size());
  for (const ASync<double>& handle : handles)
    values.push_back(wait(handle));
  return sumInChunkOrder(values);
}

void main() {
  rt::writeText("Área sequencial: ");
  rt::writeLine(rt::numberText(area(trigo, kA, kB, kN)));
  const double concurrent = areaCon(trigo, kA, kB, kN, kK);
  rt::writeText("Área concorrente: ");
  rt::writeLine(rt::numberText(concurrent));
  rt::writeText("Área paralela: ");
  rt::writeLine(rt::numberText(areaPar(trigo, kA, kB, kN, kK)));
}

}  // namespace areas
