// Shows that the computations' memory does not grow with the number of
// subintervals: runs the unit's three ways over n subintervals on the
// process's processor slots and prints the maximum resident set size.
//
//   areas-memory n

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "runtime/scheduler/slots.hpp"
#include "src/Main.hpp"

int main(int argc, char** argv) {
  const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 100'000'000;
  const rt::Slots slots({.count = std::thread::hardware_concurrency()});
  const double sequential = areas::area(areas::trigo, 0.0, 3456.0, n);
  const double concurrent = areas::areaCon(areas::trigo, 0.0, 3456.0, n, 2);
  const double parallel = areas::areaPar(areas::trigo, 0.0, 3456.0, n, 2);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("n = %11lld: max RSS %5.2f MiB (areas %.17g, %.17g, %.17g)\n",
              static_cast<long long>(n), static_cast<double>(usage.ru_maxrss) / 1024.0, sequential,
              concurrent, parallel);
}
