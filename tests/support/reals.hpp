#pragma once
// Comparing reals bit for bit in tests.

#include <bit>
#include <cmath>
#include <cstdint>

namespace test {

inline std::uint64_t bitsOf(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

// The same bits, or both NaN whatever their payloads.
inline bool sameReal(double x, double y) {
  return (std::isnan(x) && std::isnan(y)) || bitsOf(x) == bitsOf(y);
}

}  // namespace test
