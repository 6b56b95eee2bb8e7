#pragma once
// The chunked total as its definition gives it, computed in one thread with
// nothing offered or started: what both chunked ways must give, bit for bit.

#include <atomic>
#include <cstdint>

#include "src/Main.hpp"

namespace areas::testing {

// How often counted has been applied; integrands are plain functions, so
// what they observe is kept in globals.
inline std::atomic<std::int64_t> applications{0};

inline double counted(double x) {
  applications.fetch_add(1, std::memory_order_relaxed);
  return x;
}

inline double chunkedTotal(Integrand f, double a, double b, std::int64_t n, std::int64_t k) {
  const ChunkSplit split = chunkSplit(f, a, b, n, k);
  double sum = 0.0;
  for (std::int64_t i = 0; i < k; ++i)
    sum = sum + chunkArea(split, i);
  return sum;
}

}  // namespace areas::testing
