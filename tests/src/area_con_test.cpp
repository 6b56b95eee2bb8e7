/*
 * Checks async and wait, and areaCon, which sums an integral over chunks. A test builds an
 * rt::Slots of a chosen size, starts acts through async and reads their values with wait; the
 * death test goes through rt::runProcess instead. Most areaCon results are compared bit for bit
 * with chunkedTotal or areaPar, because floating-point sums depend on the order of addition and a
 * merely close total would hide a changed order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "runtime/process.hpp"
#include "runtime/scheduler/slots.hpp"
#include "runtime/text/report.hpp"
#include "src/Main.hpp"
#include "tests/support/chunked_total.hpp"
#include "tests/support/reals.hpp"
#include "tests/support/slots_fixture.hpp"

namespace {

using areas::areaCon;
using areas::testing::applications;
using areas::testing::bitsOf;
using areas::testing::chunkedTotal;
using areas::testing::counted;
using areas::testing::eventually;
using areas::testing::slotsOf;

// trigo, but chunk 0 (the only one that starts at 0.0) finishes last.
double firstChunkLast(double x) {
  if (x == 0.0)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return areas::trigo(x);
}

TEST(Async, ReturnsAtOnceWhileItsActRuns) {
  rt::Slots slots(slotsOf(2));
  std::atomic<bool> release{false};
  const auto handle = areas::async([&] {
    // Were the act run inside async itself, this loop would never end, since release is set after
    // async returns.
    while (!release.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 5;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(handle.cell.isFull());
  release = true;
  EXPECT_EQ(areas::wait(handle), 5);
}

TEST(Async, RepeatedWaitsFromSeveralThreadsGiveTheSameValue) {
  rt::Slots slots(slotsOf(4));
  const auto handle = areas::async([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return std::vector<int>{1, 2, 3};
  });
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    // These are plain threads with their own copies of the handle; a wait must leave the value in
    // place for the next reader.
    readers.emplace_back([handle] {
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(areas::wait(handle), (std::vector<int>{1, 2, 3}));
    });
  }
  EXPECT_EQ(areas::wait(handle), (std::vector<int>{1, 2, 3}));
  for (std::thread& reader : readers)
    reader.join();
  EXPECT_EQ(areas::wait(handle), (std::vector<int>{1, 2, 3}));
}

TEST(Async, FailedActIsReportedAndItsCallerGoesOn) {
  rt::Slots slots(slotsOf(1));
  rt::setProgramName("areas");
  testing::internal::CaptureStderr();
  // The return type is spelled out because a body that just throws would be deduced as void.
  const auto failed = areas::async([]() -> int { throw std::runtime_error("act failed"); });
  const auto next = areas::async([] { return 2; });
  EXPECT_EQ(areas::wait(next), 2);
  // The report must be out by the time next has its value; the abandoned cell then makes wait
  // throw instead of block.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "areas: act failed\n");
  EXPECT_THROW(areas::wait(failed), rt::AbandonedCell);
}

void waitOnAFailedAct() {
  areas::wait(areas::async([]() -> int { throw std::runtime_error("act failed"); }));
}

// In the program the never-filled wait ends the process like any failure that
// escapes main, rather than hanging it.
TEST(AsyncDeathTest, MainThreadWaitThatCanNeverReturnEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char name[] = "/bin/areas";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(rt::runProcess(1, argv, waitOnAFailedAct), testing::ExitedWithCode(1),
              "^areas: act failed\nareas: wait on a cell that can never be filled\n$");
}

TEST(AreaCon, NoChunksGiveZeroAndStartNothing) {
  rt::Slots slots(slotsOf(2));
  applications = 0;
  for (const std::int64_t k : {0, -1, -1'000'000}) {
    // Comparing bits also rejects -0.0, which == would accept.
    EXPECT_EQ(bitsOf(areaCon(counted, 0.0, 1.0, 0, k)), bitsOf(0.0)) << k;
  }
  EXPECT_EQ(applications.load(), 0);
}

TEST(AreaCon, SameBitsAsTheParallelWayOnOneSlotAndOnMany) {
  // 300,001 is 7 * 42,857 + 2, so two subintervals at the end belong to no chunk.
  constexpr std::int64_t kN = 300'001;
  constexpr std::int64_t kK = 7;
  const double expected = chunkedTotal(areas::trigo, 0.0, 3456.0, kN, kK);
  for (const std::size_t count : {1u, 2u, 8u}) {
    rt::Slots slots(slotsOf(count));
    EXPECT_EQ(bitsOf(areaCon(areas::trigo, 0.0, 3456.0, kN, kK)), bitsOf(expected)) << count;
    EXPECT_EQ(bitsOf(areas::areaPar(areas::trigo, 0.0, 3456.0, kN, kK)), bitsOf(expected));
  }
}

TEST(AreaCon, ThreadsFinishingInReverseOrderGiveTheSameTotal) {
  rt::Slots slots(slotsOf(4));
  // Chunk 0 sleeps, so adding values in order of completion could change the last bits; the total
  // must follow chunk order.
  EXPECT_EQ(bitsOf(areaCon(firstChunkLast, 0.0, 3456.0, 40'000, 4)),
            bitsOf(chunkedTotal(areas::trigo, 0.0, 3456.0, 40'000, 4)));
}

TEST(AreaCon, FewerSubintervalsThanChunksGiveNaN) {
  rt::Slots slots(slotsOf(2));
  // One subinterval over two chunks leaves 0 in each, and a step of 0 / 0 is NaN.
  EXPECT_TRUE(std::isnan(areaCon(areas::trigo, 0.0, 3456.0, 1, 2)));
}

TEST(AreaCon, ProgramsArgumentsGiveTheParallelBits) {
  rt::Slots slots(slotsOf(std::thread::hardware_concurrency()));
  EXPECT_EQ(bitsOf(areaCon(areas::trigo, 0.0, 3456.0, 10'000'000, 2)),
            bitsOf(areas::areaPar(areas::trigo, 0.0, 3456.0, 10'000'000, 2)));
}

}  // namespace
