// Shows that a computation's memory does not grow with the number of
// subintervals: runs the unit's area over n subintervals and prints the
// process's maximum resident set size.
//
//   areas-memory n

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "src/Main.hpp"

int main(int argc, char** argv) {
  const std::int64_t n = argc > 1 ? std::atoll(argv[1]) : 100'000'000;
  const double sequential = areas::area(areas::trigo, 0.0, 3456.0, n);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("n = %lld: max RSS %.2f MiB (area %.17g)\n", static_cast<long long>(n),
              static_cast<double>(usage.ru_maxrss) / 1024.0, sequential);
}
