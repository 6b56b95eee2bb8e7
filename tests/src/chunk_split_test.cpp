/*
 * Checks how an interval is cut into chunks and how the chunks' own points are rounded. chunkSplit
 * takes the interval, n subintervals and k chunks, and yields the subintervals per chunk m and the
 * width h; chunkBounds turns that into one chunk's ends and step, and chunkArea sums over them.
 * Expected values are exact doubles, rounding errors included, so a rearranged formula that is
 * equal on paper can fail here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "src/Main.hpp"
#include "tests/support/reals.hpp"

namespace {

using areas::ChunkBounds;
using areas::chunkBounds;
using areas::chunkSplit;
using test::sameReal;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// With f(x) = x a trapezoid sum can be worked out by hand.
double identity(double x) {
  return x;
}

struct ExpectedChunk {
  std::int64_t i;
  double left;
  double right;
  double step;
};

struct SplitCase {
  std::string name;
  double a;
  double b;
  std::int64_t n;
  std::int64_t k;
  std::int64_t m;
  double h;
  std::vector<ExpectedChunk> chunks;
};

// m is n / k rounded down and h is (b - a) / n. With n = 7 and k = 2, m is 3 and the chunks end at
// 6, so the last subinterval is left out. Rounding down matters for negative n: -3 by 2 gives -2,
// where C++ division gives -1. A right end is its chunk's left end plus m * h, so it can miss the
// next left end: 1.8000000000000003 against 1.8 for n = 15, k = 5.
const std::vector<SplitCase> kSplitCases = {
    {"program's call",
     0.0,
     3456.0,
     10'000'000,
     2,
     5'000'000,
     0.0003456,
     {{0, 0.0, 1728.0, 0.0003456}, {1, 1728.0, 3456.0, 0.0003456}}},
    {"three chunks leave the last subinterval out",
     0.0,
     3456.0,
     10'000'000,
     3,
     3'333'333,
     0.0003456,
     {{0, 0.0, 1151.9998848, 0.0003456},
      {1, 1151.9998848, 2303.9997696, 0.0003456},
      {2, 2303.9997696, 3455.9996544, 0.0003456}}},
    {"remainder next to b", 0.0, 7.0, 7, 2, 3, 1.0, {{0, 0.0, 3.0, 1.0}, {1, 3.0, 6.0, 1.0}}},
    {"an interval away from zero",
     -1.0,
     5.0,
     12,
     2,
     6,
     0.5,
     {{0, -1.0, 2.0, 0.5}, {1, 2.0, 5.0, 0.5}}},
    {"ends and steps that miss by one place",
     0.0,
     3.0,
     15,
     5,
     3,
     0.2,
     {{2, 1.2000000000000002, 1.8000000000000003, 0.20000000000000004},
      {3, 1.8, 2.4000000000000004, 0.2000000000000001},
      {4, 2.4000000000000004, 3.0000000000000004, 0.20000000000000004}}},
    {"one chunk need not end at b", 0.0, 7.0, 25, 1, 25, 0.28, {{0, 0.0, 7.000000000000001, 0.28}}},
    {"one chunk of the program's interval",
     0.0,
     3456.0,
     10'000'000,
     1,
     10'000'000,
     0.0003456,
     {{0, 0.0, 3456.0, 0.0003456}}},
    {"as many chunks as subintervals",
     0.0,
     3456.0,
     2,
     2,
     1,
     1728.0,
     {{0, 0.0, 1728.0, 1728.0}, {1, 1728.0, 3456.0, 1728.0}}},
    {"fewer subintervals than chunks", 0.0, 3456.0, 1, 2, 0, 3456.0, {{1, 0.0, 0.0, kNaN}}},
    {"no subintervals", 0.0, 3456.0, 0, 2, 0, kInf, {{0, kNaN, kNaN, kNaN}}},
    {"negative count, floor quotient",
     0.0,
     3456.0,
     -3,
     2,
     -2,
     -1152.0,
     {{0, 0.0, 2304.0, -1152.0}, {1, 2304.0, 4608.0, -1152.0}}},
    {"minus one by two", 0.0, 1.0, -1, 2, -1, -1.0, {}},
    {"minus four by two", 0.0, 1.0, -4, 2, -2, -0.25, {}},
    {"infinite end", 0.0, kInf, 4, 2, 2, kInf, {{0, kNaN, kNaN, kNaN}, {1, kInf, kInf, kNaN}}},
};

TEST(ChunkSplit, SplitsAndBoundsOfTheTable) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.name);
    const areas::ChunkSplit split = chunkSplit(identity, c.a, c.b, c.n, c.k);
    EXPECT_EQ(split.m, c.m);
    // sameReal lets an expected NaN match a computed one, which == would not.
    EXPECT_TRUE(sameReal(split.M, static_cast<double>(c.m)));
    EXPECT_TRUE(sameReal(split.h, c.h)) << split.h;
    for (const ExpectedChunk& expected : c.chunks) {
      SCOPED_TRACE("chunk " + std::to_string(expected.i));
      const ChunkBounds chunk = chunkBounds(split, expected.i);
      EXPECT_TRUE(sameReal(chunk.left, expected.left)) << chunk.left;
      EXPECT_TRUE(sameReal(chunk.right, expected.right)) << chunk.right;
      EXPECT_TRUE(sameReal(chunk.step, expected.step)) << chunk.step;
    }
  }
}

TEST(ChunkSplit, ChunkAreaIsTheTrapezoidSumOverTheChunk) {
  // Chunk 3 runs from 1.8 to 2.4000000000000004 with a step of 0.2000000000000001, not h = 0.2, so
  // the sum must use the chunk's own step.
  const areas::ChunkSplit split = chunkSplit(identity, 0.0, 3.0, 15, 5);
  const ChunkBounds chunk = chunkBounds(split, 3);
  EXPECT_TRUE(sameReal(areas::chunkArea(split, 3),
                       areas::trap(identity, chunk.left, chunk.right, 3, chunk.step)));
  // A chunk of one subinterval, and chunks with no subintervals at all.
  EXPECT_TRUE(sameReal(areas::chunkArea(chunkSplit(identity, 0.0, 3456.0, 2, 2), 1),
                       1728.0 * ((1728.0 + 3456.0) / 2.0)));
  // m is 0 here, so the step is 0 / 0.
  EXPECT_TRUE(std::isnan(areas::chunkArea(chunkSplit(identity, 0.0, 3456.0, 1, 2), 0)));
  EXPECT_TRUE(std::isnan(areas::chunkArea(chunkSplit(identity, 0.0, kInf, 4, 2), 1)));
}

// The second chunk's points come from its own left end and step, so some of
// them miss the whole interval's grid by one place, and none by more.
TEST(ChunkSplit, SecondChunkOfTheProgramLeavesTheWholeGrid) {
  const areas::ChunkSplit split = chunkSplit(identity, 0.0, 3456.0, 10'000'000, 2);
  const ChunkBounds chunk = chunkBounds(split, 1);
  std::int64_t differing = 0;
  std::int64_t first = 0;
  // j counts the points strictly inside the chunk; the same point has index m + j on the whole
  // grid.
  for (std::int64_t j = 1; j < split.m; ++j) {
    const double own = chunk.left + (static_cast<double>(j) * chunk.step);
    const double whole = 0.0 + (static_cast<double>(split.m + j) * split.h);
    if (own == whole)
      continue;
    // Stepping one double from own towards whole must land on it, so the two are adjacent.
    ASSERT_EQ(std::nextafter(own, whole), whole) << "j = " << j;
    if (differing++ == 0)
      first = j;
  }
  EXPECT_EQ(differing, 792'459);
  EXPECT_EQ(first, 19);
  EXPECT_EQ(chunk.left + (19.0 * chunk.step), 1728.0065664);
  EXPECT_EQ(0.0 + (5'000'019.0 * split.h), 1728.0065663999999);
}

}  // namespace
