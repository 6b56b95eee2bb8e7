#include "runtime/text/number_text.hpp"

#include <gmpxx.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace rt {
namespace {

constexpr int kMantissaBits = 52;
constexpr int kExponentBias = 1075;  // value = mantissa * 2^(biased - 1075)
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kMantissaBits;

mpz_class fromU64(std::uint64_t v) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, 1, sizeof v, 0, 0, &v);
  return z;
}

mpz_class pow2(unsigned long e) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, e);
  return z;
}

mpz_class pow10(unsigned long e) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 10, e);
  return z;
}

// The value is r/s; the rounding interval is (r - mMinus, r + mPlus)/s.
struct Scaled {
  mpz_class r, s, mPlus, mMinus;
};

// Sets up the exact fractions for mantissa f and binary exponent e. At a power
// of two (above the smallest normal) the gap below is half the gap above.
Scaled scaledValue(std::uint64_t f, int e, bool gapBelowIsHalf) {
  Scaled v;
  const mpz_class mant = fromU64(f);
  if (e >= 0) {
    const mpz_class be = pow2(static_cast<unsigned long>(e));
    if (!gapBelowIsHalf) {
      v.r = mant * be * 2;
      v.s = 2;
      v.mPlus = be;
      v.mMinus = be;
    } else {
      v.r = mant * be * 4;
      v.s = 4;
      v.mPlus = be * 2;
      v.mMinus = be;
    }
  } else if (!gapBelowIsHalf) {
    v.r = mant * 2;
    v.s = pow2(static_cast<unsigned long>(1 - e));
    v.mPlus = 1;
    v.mMinus = 1;
  } else {
    v.r = mant * 4;
    v.s = pow2(static_cast<unsigned long>(2 - e));
    v.mPlus = 2;
    v.mMinus = 1;
  }
  return v;
}

// The least k with (r + mPlus)/s <= 10^k: the interval's upper end is
// excluded, so a value whose upper boundary is exactly 10^k still gets the
// exponent k. Starts from a floating estimate and corrects it exactly.
int decimalExponent(const Scaled& v, double value) {
  int k = static_cast<int>(std::ceil(std::log10(value)));
  const mpz_class high = v.r + v.mPlus;
  auto fits = [&](int e) {  // high <= s * 10^e
    return e >= 0 ? high <= v.s * pow10(static_cast<unsigned long>(e))
                  : high * pow10(static_cast<unsigned long>(-e)) <= v.s;
  };
  while (!fits(k))
    ++k;
  while (fits(k - 1))
    --k;
  return k;
}

}  // namespace

DecimalDigits shortestDigits(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> kMantissaBits) & 0x7FF);
  const std::uint64_t fraction = bits & (kHiddenBit - 1);
  const std::uint64_t f = biased == 0 ? fraction : fraction | kHiddenBit;
  const int e = (biased == 0 ? 1 : biased) - kExponentBias;
  const bool gapBelowIsHalf = fraction == 0 && biased > 1;

  Scaled v = scaledValue(f, e, gapBelowIsHalf);
  DecimalDigits out;
  out.exponent = decimalExponent(v, value);
  if (out.exponent >= 0) {
    v.s *= pow10(static_cast<unsigned long>(out.exponent));
  } else {
    const mpz_class scale = pow10(static_cast<unsigned long>(-out.exponent));
    v.r *= scale;
    v.mPlus *= scale;
    v.mMinus *= scale;
  }

  // Invariant: r/s is the value's remainder after the digits so far, in units
  // of the next digit's place, and (r - mMinus, r + mPlus) its interval.
  mpz_class digit;
  for (;;) {
    v.r *= 10;
    v.mPlus *= 10;
    v.mMinus *= 10;
    mpz_fdiv_qr(digit.get_mpz_t(), v.r.get_mpz_t(), v.r.get_mpz_t(), v.s.get_mpz_t());
    const auto d = static_cast<char>('0' + digit.get_ui());
    const bool lowerWillDo = v.r < v.mMinus;        // digits so far + d is inside
    const bool higherWillDo = v.r + v.mPlus > v.s;  // digits so far + d+1 is inside
    if (!lowerWillDo && !higherWillDo) {
      out.digits += d;
      continue;
    }
    bool takeHigher = higherWillDo;
    if (lowerWillDo && higherWillDo) {
      takeHigher = v.r * 2 >= v.s;  // the nearer, the higher on a tie
    }
    out.digits += static_cast<char>(takeHigher ? d + 1 : d);
    return out;
  }
}

std::string numberText(double value) {
  if (std::isnan(value))
    return "NaN";
  if (std::isinf(value))
    return value > 0 ? "Infinity" : "-Infinity";
  std::string text = std::signbit(value) ? "-" : "";
  if (value == 0)
    return text + "0.0";

  const DecimalDigits dd = shortestDigits(std::fabs(value));
  const std::string& ds = dd.digits;
  const int e = dd.exponent;
  if (e >= 0 && e <= 7) {
    const auto whole = static_cast<std::size_t>(e);
    if (whole == 0) {
      text += "0";
    } else if (ds.size() <= whole) {
      text += ds;
      text.append(whole - ds.size(), '0');
    } else {
      text.append(ds, 0, whole);
    }
    text += '.';
    text += ds.size() > whole ? ds.substr(whole) : "0";
    return text;
  }
  text += ds[0];
  text += '.';
  text += ds.size() > 1 ? ds.substr(1) : "0";
  text += 'e';
  text += std::to_string(e - 1);
  return text;
}

}  // namespace rt
