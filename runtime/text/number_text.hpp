#pragma once
// The decimal text of a binary64 value.

#include <string>

namespace rt {

// Shortest digits d1...dn and exponent e with value ~ 0.d1...dn x 10^e.
struct DecimalDigits {
  std::string digits;  // at least one digit, the first nonzero
  int exponent = 0;
};

// The free-format digits of a finite, positive value: the fewest digits whose
// number lies strictly inside the value's rounding interval (both boundaries
// excluded, whatever the parity of the mantissa), and of those the nearest to
// the value, the higher on an exact tie. Computed exactly, with big integers.
[[nodiscard]] DecimalDigits shortestDigits(double positiveFinite);

// The text of a value: fixed notation for magnitudes in [0.1, 10^7), exponent
// notation otherwise ("1.0e-2", "1.0e7"); "0.0", "-0.0", "NaN", "Infinity" and
// "-Infinity" for the special values.
[[nodiscard]] std::string numberText(double value);

}  // namespace rt
