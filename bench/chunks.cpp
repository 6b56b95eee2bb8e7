// What a started thread and an offered task cost: times the two chunked ways
// with a million chunks of ten subintervals, against the sequential way over
// the same grid.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "runtime/scheduler/slots.hpp"
#include "src/Main.hpp"

namespace {

constexpr std::int64_t kChunks = 1'000'000;

template <typename Way, typename... Chunks>
double secondsOf(Way way, Chunks... chunks) {
  const auto start = std::chrono::steady_clock::now();
  way(areas::trigo, 0.0, 3456.0, 10 * kChunks, chunks...);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const rt::Slots slots({.count = std::thread::hardware_concurrency()});
  const double sequential = secondsOf(areas::area);
  std::printf("area %.3f s, areaCon %.1fx, areaPar %.1fx\n", sequential,
              secondsOf(areas::areaCon, kChunks) / sequential,
              secondsOf(areas::areaPar, kChunks) / sequential);
}
