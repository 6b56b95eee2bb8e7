/*
 * Checks the decimal text of doubles, first against a table and then by exact arithmetic. For a
 * sampled double, GMP rationals give the interval of reals that round to it; the digits from
 * rt::shortestDigits must lie inside it, be as few as possible and be the nearest of that length.
 * The finished text from rt::numberText must then read back through strtod to the same bits.
 */
#include "runtime/text/number_text.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

double fromBits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

struct TextCase {
  double value;
  const char* text;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Fixed texts keep a digit on each side of the point; outside that range one digit stands before
// the point and the exponent has no plus sign. NaN loses its sign, while zero and infinity keep
// theirs.
TEST(NumberText, WritesTheseTexts) {
  const TextCase cases[] = {
      // Zeros, special values and signs.
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {kNaN, "NaN"},
      {-kNaN, "NaN"},
      {fromBits(0x7FF0000000000001), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
      {-1.5, "-1.5"},
      // The fixed range [0.1, 10^7) and both sides of it.
      {0.1, "0.1"},
      {0.5, "0.5"},
      {2.0, "2.0"},
      {100.0, "100.0"},
      {1234567.125, "1234567.125"},
      {9999999.0, "9999999.0"},
      {9999999.999999998, "9999999.999999998"},
      {1e7, "1.0e7"},
      {12345678.0, "1.2345678e7"},
      {0.01, "1.0e-2"},
      {0.09999999999999999, "9.999999999999999e-2"},
      {1.0 / 3.0, "0.3333333333333333"},
      {2.0 / 3.0, "0.6666666666666666"},
      {-0.001, "-1.0e-3"},
      {1e100, "1.0e100"},
      // The ends of the range.
      {fromBits(1), "5.0e-324"},
      {-fromBits(1), "-5.0e-324"},
      {fromBits(0x000FFFFFFFFFFFFF), "2.225073858507201e-308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      // Powers of two, where the gap below is half the gap above.
      {9007199254740992.0, "9.007199254740992e15"},
      {1152921504606846976.0, "1.152921504606847e18"},
      {0x1p-1000, "9.332636185032189e-302"},
      {0x1p1023, "8.98846567431158e307"},
      // A shortest round-trip printer gives 1e23 here, which is exactly the
      // upper boundary of this value's rounding interval.
      {1e23, "9.999999999999999e22"},
      {fromBits(0x44B52D02C7E14AF6), "9.999999999999999e22"},
      // Values the computation meets.
      {3456.0 / 3.141592653589793, "1100.0789666511805"},
      {fromBits(0x3F36A634B28F33E5), "3.456e-4"},
      {fromBits(0x40AAFFFFD2B3969B), "3455.9996544"},
      {1728.0065663999999, "1728.0065663999999"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(rt::numberText(value), text);
}

// --- Exact checks on random bit patterns -----------------------------------

mpq_class exact(double v) {
  mpq_class q;
  mpq_set_d(q.get_mpq_t(), v);
  return q;
}

mpz_class pow10(long e) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, static_cast<unsigned long>(e));
  return z;
}

mpq_class scaleBy10(long e) {
  return e >= 0 ? mpq_class(pow10(e)) : mpq_class(1, pow10(-e));
}

// The open interval of reals that read back as v under round-to-nearest.
struct Interval {
  mpq_class low, high;
  bool contains(const mpq_class& x) const { return low < x && x < high; }
};

Interval roundingInterval(double v) {
  const double below = std::nextafter(v, 0.0);
  const double above = std::nextafter(v, kInf);
  const mpq_class x = exact(v);
  // Above the largest finite double nextafter gives infinity, which has no rational value, so the
  // gap below is mirrored.
  const mpq_class upper = std::isinf(above) ? x + (x - exact(below)) : exact(above);
  return {(x + exact(below)) / 2, (x + upper) / 2};
}

// The decimal exponent E with 10^E <= x < 10^(E+1).
long decimalExponent(const mpq_class& x) {
  // x must be positive, or the first loop would not end. For x = 0.05, e falls to -2, as 0.01 is
  // the first power not above x.
  long e = 0;
  while (scaleBy10(e) > x)
    --e;
  while (scaleBy10(e + 1) <= x)
    ++e;
  return e;
}

// The numbers with p significant digits next to x: the one below (or x
// itself) and the one above.
std::pair<mpq_class, mpq_class> neighboursWithDigits(const mpq_class& x, long p) {
  // The unit is the place value of the p-th digit: 1234.5 with p = 3 has unit 10 and units 123.45,
  // which gives 1230 and 1240.
  const mpq_class unit = scaleBy10(decimalExponent(x) - p + 1);
  const mpq_class units = x / unit;
  mpz_class floorUnits;
  mpz_fdiv_q(floorUnits.get_mpz_t(), units.get_num_mpz_t(), units.get_den_mpz_t());
  const mpq_class lower = mpq_class(floorUnits) * unit;
  return {lower, lower == x ? lower : lower + unit};
}

mpq_class valueOf(const rt::DecimalDigits& d) {
  // The point stands before the first digit: "15" with exponent 1 is 15 * 10^(1-2) = 1.5.
  return mpq_class(mpz_class(d.digits)) *
         scaleBy10(d.exponent - static_cast<long>(d.digits.size()));
}

void expectShortestAndNearest(double v) {
  SCOPED_TRACE(testing::Message() << std::hexfloat << v);
  const rt::DecimalDigits d = rt::shortestDigits(v);
  // Both checks come before valueOf, because GMP rejects an empty string and reads a leading zero
  // as a sign of octal.
  ASSERT_FALSE(d.digits.empty());
  ASSERT_NE(d.digits.front(), '0');
  const Interval interval = roundingInterval(v);
  const mpq_class chosen = valueOf(d);
  ASSERT_TRUE(interval.contains(chosen));

  const auto n = static_cast<long>(d.digits.size());
  if (n > 1) {
    // One digit fewer is enough to try, since a still shorter number can be padded with zeros. If
    // both neighbours of x lie outside the interval, so does anything farther away.
    const auto [lower, upper] = neighboursWithDigits(exact(v), n - 1);
    EXPECT_FALSE(interval.contains(lower)) << "a shorter text lies inside";
    EXPECT_FALSE(interval.contains(upper)) << "a shorter text lies inside";
  }
  const mpq_class x = exact(v);
  const auto [lower, upper] = neighboursWithDigits(x, n);
  // A tie goes to the upper number. The smallest double is about 4.94e-324; 4e-324 and 5e-324 both
  // lie inside its interval, and the latter is nearer.
  mpq_class expected = interval.contains(upper) ? upper : lower;
  if (interval.contains(lower) && interval.contains(upper) && (x - lower) < (upper - x)) {
    expected = lower;
  }
  EXPECT_EQ(chosen, expected) << "not the nearest text of its length";
}

void expectTextReadsBack(double v) {
  const std::string text = rt::numberText(v);
  char* end = nullptr;
  const double back = std::strtod(text.c_str(), &end);
  EXPECT_EQ(*end, '\0') << text;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(v)) << text;
}

TEST(NumberText, IsShortestAndNearestForRandomBits) {
  std::mt19937_64 random(20261221);
  for (int i = 0; i < 20000; ++i) {
    // Clearing the top bit makes v non-negative, as the exact helpers need; negative values are
    // checked through their text.
    const double v = fromBits(random() & 0x7FFFFFFFFFFFFFFF);
    if (!std::isfinite(v) || v == 0)
      continue;
    expectShortestAndNearest(v);
    expectTextReadsBack(v);
    expectTextReadsBack(-v);
  }
}

TEST(NumberText, IsShortestAndNearestAroundPowersOfTwo) {
  // At -1074, the smallest subnormal, the neighbour towards zero is zero itself and is skipped.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf)}) {
      if (!std::isfinite(v) || v == 0)
        continue;
      expectShortestAndNearest(v);
      expectTextReadsBack(v);
    }
  }
}

}  // namespace
