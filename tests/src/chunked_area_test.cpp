// The two chunked ways, areaCon and areaPar.

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <latch>
#include <stdexcept>
#include <thread>

#include "src/Main.hpp"
#include "tests/support/reals.hpp"
#include "tests/support/slots.hpp"

namespace areas {
namespace {

using test::bitsOf;

// Integrands are plain functions, so what they observe is kept in globals.
const std::thread::id kTestThread = std::this_thread::get_id();
std::atomic<bool> appliedElsewhere = false;

double observedTrigo(double x) {
  if (std::this_thread::get_id() != kTestThread)
    appliedElsewhere = true;
  return trigo(x);
}

// The chunk areas added in one thread, with nothing offered or started.
double chunkedTotal(Integrand f, double a, double b, std::int64_t n, std::int64_t k) {
  const ChunkSplit split = chunkSplit(f, a, b, n, k);
  double sum = 0.0;
  for (std::int64_t i = 0; i < k; ++i)
    sum = sum + chunkArea(split, i);
  return sum;
}

using ChunkedWays = test::OnSlots;
INSTANTIATE_TEST_SUITE_P(, ChunkedWays, test::kSlotCounts, testing::PrintToStringParamName());

TEST_P(ChunkedWays, AddTheChunkAreasInOrderFromPositiveZero) {
  const Integrand forbidden = [](double) -> double { throw std::logic_error("applied"); };
  const Integrand negativeZero = [](double) { return -0.0; };
  const struct {
    const char* what;
    Integrand f;
    std::int64_t n, k;
    double expected;
  } cases[] = {
      {"a remainder left out", trigo, 300'001, 7, chunkedTotal(trigo, 1.0, 3456.0, 300'001, 7)},
      {"more chunks than a pool holds", trigo, 9000, 3000,
       chunkedTotal(trigo, 1.0, 3456.0, 9000, 3000)},
      {"no chunks", forbidden, 10, 0, 0.0},
      {"a negative count of chunks", forbidden, 10, -1'000'000, 0.0},
      {"one chunk of negative zero", negativeZero, 1, 1, 0.0},
      {"fewer subintervals than chunks", trigo, 1, 2, NAN},
  };
  for (const auto& c : cases) {
    EXPECT_PRED2(test::sameReal, areaCon(c.f, 1.0, 3456.0, c.n, c.k), c.expected) << c.what;
    EXPECT_PRED2(test::sameReal, areaPar(c.f, 1.0, 3456.0, c.n, c.k), c.expected) << c.what;
  }
}

// Chunk i is [2i, 2i + 2], so its one inner point is 2i + 1, and its area is the
// value there. Each waits at that point for the next chunk, which only threads
// that are all started before the first wait can do. Added in the order of
// finishing, the areas would give 1.0.
TEST(AreaCon, RunsEveryChunkInAThreadOfItsOwnAndAddsInChunkOrder) {
  static std::latch reached[] = {std::latch(1), std::latch(1), std::latch(1)};
  const Integrand lastChunkFirst = [](double x) {
    EXPECT_NE(std::this_thread::get_id(), kTestThread);
    if (std::fmod(x, 2.0) == 0.0)
      return 0.0;
    const auto chunk = static_cast<std::size_t>(x / 2.0);
    if (chunk < 2)
      reached[chunk + 1].wait();
    reached[chunk].count_down();
    constexpr double kAreas[] = {1.0, 1e100, -1e100};
    return kAreas[chunk];
  };
  const rt::Slots slots({.count = 4});
  EXPECT_EQ(areaCon(lastChunkFirst, 0.0, 6.0, 6, 3), 0.0);
}

// The caller demands each chunk just after offering it, so an idle slot gets
// one only now and then.
TEST(AreaPar, ChunksThatIdleSlotsTakeGiveTheSameBits) {
  const double expected = chunkedTotal(trigo, 0.0, 3456.0, 3000, 1000);
  const rt::Slots slots({.count = 4});
  for (appliedElsewhere = false; !appliedElsewhere;)
    ASSERT_EQ(bitsOf(areaPar(observedTrigo, 0.0, 3456.0, 3000, 1000)), bitsOf(expected));
}

TEST(AreaPar, OnOneSlotTheCallerComputesEveryChunk) {
  const rt::Slots slots({.count = 1, .poolCapacity = 2});
  appliedElsewhere = false;
  EXPECT_EQ(bitsOf(areaPar(observedTrigo, 0.0, 3456.0, 3000, 1000)),
            bitsOf(chunkedTotal(trigo, 0.0, 3456.0, 3000, 1000)));
  EXPECT_FALSE(appliedElsewhere);
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The k chunk values are held until the sum; holding every chunk's computation
// as well would take over a hundred megabytes more.
TEST(AreaPar, HoldsNoChunksComputationAfterItsValue) {
  if (SANITIZED)
    GTEST_SKIP() << "a sanitizer holds on to freed memory";
  constexpr std::int64_t kChunks = 1'000'000;
  constexpr long kValuesKilobytes = kChunks * static_cast<long>(sizeof(double)) / 1024;
  const long before = peakResidentKilobytes();
  for (const std::size_t count : {1u, 4u}) {
    const rt::Slots slots({.count = count});
    EXPECT_EQ(areaPar(trigo, 0.0, 1.0, kChunks, kChunks),
              chunkedTotal(trigo, 0.0, 1.0, kChunks, kChunks));
    EXPECT_LT(peakResidentKilobytes() - before, kValuesKilobytes + 16 * 1024);
  }
}

}  // namespace
}  // namespace areas
