#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "src/Main.hpp"
#include "tests/support/reals.hpp"

namespace {

using areas::area;
using areas::trap;
using areas::trigo;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using test::bitsOf;
using test::sameReal;

// Integrands are plain functions, so the one that records its points keeps
// them in a global; tests that use it run one at a time in one thread.
std::vector<double> applied;
double recordingIdentity(double x) {
  applied.push_back(x);
  return x;
}
double negativeZero(double) {
  return -0.0;
}
double infiniteAtOne(double x) {
  return x == 1.0 ? kInf : x;
}
double nanAtTwo(double x) {
  applied.push_back(x);
  return x == 2.0 ? kNaN : x;
}

class Trapezoid : public ::testing::Test {
 protected:
  void SetUp() override { applied.clear(); }
};

TEST_F(Trapezoid, IdentityFromZeroToFourInFourSteps) {
  EXPECT_EQ(area(recordingIdentity, 0.0, 4.0, 4), 8.0);
  EXPECT_EQ(applied, (std::vector<double>{0.0, 4.0, 1.0, 2.0, 3.0}));
}

TEST_F(Trapezoid, StepThatDisagreesWithTheEndsIsUsedAsGiven) {
  const double expected = 1.0 * (((0.0 + 10.0) / 2.0) + (0.0 + 1.0));
  EXPECT_EQ(trap(recordingIdentity, 0.0, 10.0, 2, 1.0), expected);
  EXPECT_EQ(applied, (std::vector<double>{0.0, 10.0, 1.0}));
}

TEST_F(Trapezoid, DownwardIntervalRunsThePointsDownFromA) {
  EXPECT_EQ(area(recordingIdentity, 4.0, 0.0, 4), -1.0 * ((4.0 / 2.0) + 6.0));
  EXPECT_EQ(applied, (std::vector<double>{4.0, 0.0, 3.0, 2.0, 1.0}));
}

TEST_F(Trapezoid, NanFromOneInteriorPointStillVisitsEveryPoint) {
  EXPECT_TRUE(std::isnan(area(nanAtTwo, 0.0, 5.0, 5)));
  EXPECT_EQ(applied.size(), 6u);
}

struct EndsCase {
  const char* name;
  double a, b;
  std::int64_t n;
  double expected;
};

// n <= 1 uses only the ends: h * ((f(a) + f(b)) / 2), whatever the sign of h.
TEST_F(Trapezoid, OneStepOrFewerGivesTheHalfSumTimesTheStep) {
  const EndsCase cases[] = {
      {"one step is the whole interval", 1.0, 3.0, 1, 2.0 * ((1.0 + 3.0) / 2.0)},
      {"zero count, upward", 0.0, 1.0, 0, kInf},
      {"zero count, downward", 1.0, 0.0, 0, -kInf},
      {"zero count, empty interval", 1.0, 1.0, 0, kNaN},
      {"zero count, zero half sum", -1.0, 1.0, 0, kNaN},
      {"a negative count flips the step", 0.0, 2.0, -2, -1.0},
      {"negative count, downward", 2.0, 0.0, -1, 2.0},
  };
  for (const EndsCase& c : cases) {
    applied.clear();
    EXPECT_PRED2(sameReal, area(recordingIdentity, c.a, c.b, c.n), c.expected) << c.name;
    EXPECT_EQ(applied, (std::vector<double>{c.a, c.b})) << c.name;
  }
}

TEST_F(Trapezoid, RoundsItsLastStepsInOneOrder) {
  // 0.24 if h multiplied the half sum and the inner sum separately.
  EXPECT_EQ(area(recordingIdentity, 0.1, 0.7, 3), 0.23999999999999996);
  // 0.49500000000000005 if the inner sum began at the half sum.
  EXPECT_EQ(area(recordingIdentity, 0.1, 1.0, 7), 0.4950000000000001);
}

// Points formed by adding h to the one before would have drifted by the last.
TEST_F(Trapezoid, FormsEachPointOfTheProgramsGridAfresh) {
  area(recordingIdentity, 0.0, 3456.0, 10'000'000);
  ASSERT_EQ(applied.size(), 10'000'001u);
  EXPECT_EQ(bitsOf(applied[2]), 0x3F36A634B28F33E5u);  // h
  EXPECT_EQ(applied[1 + 5'000'019], 1728.0065663999999);
  EXPECT_EQ(bitsOf(applied.back()), 0x40AAFFFFD2B3969Bu);
}

TEST_F(Trapezoid, EmptyIntervalGivesZeroOrNan) {
  EXPECT_EQ(bitsOf(area(recordingIdentity, 2.0, 2.0, 3)), bitsOf(0.0));
  EXPECT_EQ(bitsOf(area(recordingIdentity, 2.0, 2.0, 1)), bitsOf(0.0));
  EXPECT_TRUE(std::isnan(area(infiniteAtOne, 1.0, 1.0, 3)));
}

TEST_F(Trapezoid, SignedZeros) {
  // The two-ends path keeps the half sum's sign; the interior sum starts at +0.
  EXPECT_EQ(bitsOf(trap(negativeZero, 0.0, 1.0, 1, 1.0)), bitsOf(-0.0));
  EXPECT_EQ(bitsOf(trap(negativeZero, 0.0, 1.0, 3, 1.0 / 3.0)), bitsOf(0.0));
}

TEST(Integrands, TrigoAtSpecialPoints) {
  EXPECT_EQ(bitsOf(trigo(0.0)), bitsOf(0.0));
  EXPECT_EQ(bitsOf(trigo(-0.0)), bitsOf(0.0));
  EXPECT_TRUE(std::isnan(trigo(kNaN)));
  EXPECT_TRUE(std::isnan(trigo(kInf)));
  EXPECT_TRUE(std::isnan(trigo(-kInf)));
  const double nearHalfPi = 1.5707963267948966;
  EXPECT_TRUE(std::isfinite(trigo(nearHalfPi)));
  EXPECT_GT(trigo(nearHalfPi), 1e16);
}

TEST(Integrands, TrigoDividesByPi) {
  const double pi = std::bit_cast<double>(std::uint64_t{0x400921FB54442D18});
  // 3456 / pi, which a product with the rounded reciprocal of pi misses by
  // one unit in the last place.
  const double q = std::bit_cast<double>(std::uint64_t{0x40913050DCA2412E});
  EXPECT_EQ(bitsOf(3456.0 / pi), bitsOf(q));
  EXPECT_NE(bitsOf(3456.0 * (1.0 / pi)), bitsOf(q));
  EXPECT_EQ(bitsOf(trigo(3456.0)), bitsOf((std::sin(3456.0) + q) * std::tan(3456.0)));
  EXPECT_EQ(bitsOf(trigo(pi)), bitsOf((std::sin(pi) + 1.0) * std::tan(pi)));
}

TEST(Integrands, QuadradoIsPowOfTwo) {
  EXPECT_EQ(areas::quadrado(-3.0), 9.0);
  EXPECT_EQ(bitsOf(areas::quadrado(-0.0)), bitsOf(0.0));
  EXPECT_EQ(areas::quadrado(kInf), kInf);
  EXPECT_EQ(areas::quadrado(-kInf), kInf);
  EXPECT_EQ(areas::quadrado(1e300), kInf);
  EXPECT_TRUE(std::isnan(areas::quadrado(kNaN)));
}

}  // namespace
