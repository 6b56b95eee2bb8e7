#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

#include "runtime/scheduler/slots.hpp"
#include "src/Main.hpp"
#include "tests/support/chunked_total.hpp"
#include "tests/support/reals.hpp"
#include "tests/support/slots_fixture.hpp"

namespace {

using areas::areaPar;
using areas::testing::applications;
using areas::testing::bitsOf;
using areas::testing::chunkedTotal;
using areas::testing::counted;
using areas::testing::eventually;
using areas::testing::slotsOf;

// Integrands are plain functions, so what they observe is kept in globals.
std::mutex appliersMutex;
std::set<std::thread::id> appliers;

double negativeZero(double) {
  return -0.0;
}

// trigo, noting which threads apply it.
double observedTrigo(double x) {
  static thread_local bool noted = false;
  if (!noted) {
    noted = true;
    const std::lock_guard<std::mutex> lock(appliersMutex);
    appliers.insert(std::this_thread::get_id());
  }
  return areas::trigo(x);
}

constexpr std::int64_t kN = 300'001;  // with k = 7, a remainder is left out
constexpr std::int64_t kK = 7;

TEST(AreaPar, NoChunksGivePositiveZeroAndTouchNothing) {
  rt::Slots slots(slotsOf(1));
  applications = 0;
  for (const std::int64_t k : {0, -1, -1'000'000}) {
    EXPECT_EQ(bitsOf(areaPar(counted, 0.0, 1.0, 0, k)), bitsOf(0.0)) << k;
  }
  EXPECT_EQ(applications.load(), 0);
  EXPECT_EQ(slots.pooledOffers(), 0u);
}

TEST(AreaPar, OneChunkOfNegativeZeroAddsToPositiveZero) {
  rt::Slots slots(slotsOf(1));
  ASSERT_EQ(bitsOf(areas::chunkArea(areas::chunkSplit(negativeZero, 0.0, 1.0, 1, 1), 0)),
            bitsOf(-0.0));
  EXPECT_EQ(bitsOf(areaPar(negativeZero, 0.0, 1.0, 1, 1)), bitsOf(0.0));
}

TEST(AreaPar, SameBitsOnOneSlotAndOnMany) {
  const double expected = chunkedTotal(areas::trigo, 0.0, 3456.0, kN, kK);
  for (const std::size_t count : {1u, 2u, 8u}) {
    rt::Slots slots(slotsOf(count));
    EXPECT_EQ(bitsOf(areaPar(areas::trigo, 0.0, 3456.0, kN, kK)), bitsOf(expected)) << count;
  }
}

TEST(AreaPar, FewerSubintervalsThanChunksGiveNaN) {
  rt::Slots slots(slotsOf(2));
  EXPECT_TRUE(std::isnan(areaPar(areas::trigo, 0.0, 3456.0, 1, 2)));
}

// Every offer is held back until the worker has taken it, so the worker
// computes every chunk and the caller only waits for the values.
TEST(AreaPar, ChunksTakenByAnIdleSlotGiveTheSameBits) {
  const double expected = chunkedTotal(areas::trigo, 0.0, 3456.0, kN, kK);
  rt::Slots* taking = nullptr;
  rt::SlotsConfig config = slotsOf(2);
  config.afterOffer = [&taking] {
    EXPECT_TRUE(eventually([&] { return taking->pooledOffers() == 0; }));
  };
  rt::Slots slots(std::move(config));
  taking = &slots;
  appliers.clear();
  EXPECT_EQ(bitsOf(areaPar(observedTrigo, 0.0, 3456.0, kN, kK)), bitsOf(expected));
  const std::lock_guard<std::mutex> lock(appliersMutex);
  EXPECT_EQ(appliers.size(), 1u);
  EXPECT_EQ(appliers.count(std::this_thread::get_id()), 0u);
}

TEST(AreaPar, OffersDroppedByAFullPoolChangeNothing) {
  const double expected = chunkedTotal(areas::trigo, 0.0, 3456.0, kN, kK);
  rt::SlotsConfig config = slotsOf(1);
  config.poolCapacity = 2;
  rt::Slots slots(std::move(config));
  EXPECT_EQ(bitsOf(areaPar(areas::trigo, 0.0, 3456.0, kN, kK)), bitsOf(expected));
  EXPECT_EQ(slots.pooledOffers(), 2u);
}

long peakResidentKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The k chunk values are held until the sum; holding every chunk's
// computation as well would take hundreds of megabytes more.
TEST(AreaPar, MillionsOfChunksInBoundedMemory) {
  constexpr std::int64_t kChunks = areas::testing::kSanitized ? 300'000 : 3'000'000;
  for (const std::size_t count : {1u, 4u}) {
    rt::Slots slots(slotsOf(count));
    const long before = peakResidentKilobytes();
    EXPECT_EQ(areaPar(counted, 0.0, 1.0, kChunks, kChunks),
              chunkedTotal(counted, 0.0, 1.0, kChunks, kChunks));
    // Sanitizers keep freed memory in quarantine, so only a plain build can
    // tell.
    if (!areas::testing::kSanitized) {
      constexpr long kValuesKilobytes = kChunks * static_cast<long>(sizeof(double)) / 1024;
      EXPECT_LT(peakResidentKilobytes() - before, kValuesKilobytes + 16 * 1024);
    }
  }
}

}  // namespace
