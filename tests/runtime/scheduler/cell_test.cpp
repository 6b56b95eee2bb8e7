#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/slots.hpp"
#include "runtime/scheduler/threads.hpp"
#include "runtime/text/report.hpp"
#include "tests/support/slots_fixture.hpp"

namespace {

using areas::testing::eventually;
using areas::testing::slotsOf;

TEST(Cell, ReadBlocksUntilTheFillAndLeavesTheValue) {
  auto [cell, writer] = rt::newCell<std::string>();
  std::atomic<bool> filled{false};
  std::string seen;
  std::thread reader([&, cell = cell] {
    seen = cell.read();
    EXPECT_TRUE(filled.load());
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(cell.isFull());
  filled = true;
  writer.fill("value");
  reader.join();
  EXPECT_EQ(seen, "value");
  EXPECT_EQ(cell.read(), "value");
  EXPECT_THROW(writer.fill("again"), std::logic_error);
  EXPECT_EQ(cell.read(), "value");
}

TEST(Cell, ReadOfACellWhoseWritersAreGoneFails) {
  auto [cell, writer] = rt::newCell<int>();
  std::thread dropper([writer = std::move(writer)]() mutable {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto gone = std::move(writer);
  });
  // The reader is asleep when the last writer goes.
  try {
    cell.read();
    ADD_FAILURE() << "read returned";
  } catch (const rt::AbandonedCell& failure) {
    EXPECT_STREQ(failure.what(), "wait on a cell that can never be filled");
  }
  dropper.join();
  EXPECT_THROW(cell.read(), rt::AbandonedCell);
}

// With one slot nothing runs but the waiting thread, so its wait must run
// the started threads, nested ones included, itself.
TEST(Cell, WaitOnTheOnlySlotRunsTheStartedThreads) {
  rt::Slots slots(slotsOf(1));
  auto [outer, outerWriter] = rt::newCell<int>();
  rt::startThread([writer = outerWriter] {
    auto [inner, innerWriter] = rt::newCell<int>();
    rt::startThread([writer = innerWriter] { writer.fill(20); });
    writer.fill(inner.read() + 1);
  });
  EXPECT_EQ(outer.read(), 21);
}

TEST(Cell, ManyStartsFinishQuickly) {
  constexpr int kStarts = 100'000;
  rt::Slots slots(slotsOf(4));
  std::atomic<int> ran{0};
  auto [done, writer] = rt::newCell<bool>();
  const auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < kStarts; ++i) {
    rt::startThread([&ran, writer = writer] {
      if (ran.fetch_add(1) + 1 == kStarts)
        writer.fill(true);
    });
  }
  EXPECT_TRUE(done.read());
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  if (!areas::testing::kSanitized) {
    EXPECT_LT(elapsed, std::chrono::seconds(1));
  }
}

// On one slot the bodies run in the order started, within the wait.
TEST(StartedThread, FailureIsReportedAndEndsThatThreadAlone) {
  rt::Slots slots(slotsOf(1));
  rt::setProgramName("areas");
  auto [after, writer] = rt::newCell<int>();
  testing::internal::CaptureStderr();
  rt::startThread([] { throw std::runtime_error("chunk lost"); });
  rt::startThread([] { throw rt::ThreadKilled(); });
  rt::startThread([writer = writer] { writer.fill(1); });
  EXPECT_EQ(after.read(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "areas: chunk lost\n");
}

// A started thread whose wait can never return ends without a report, and
// the cell that it would have filled can then never be filled either.
TEST(StartedThread, WaitThatCanNeverReturnEndsItSilently) {
  rt::Slots slots(slotsOf(2));
  auto [result, resultWriter] = rt::newCell<int>();
  {
    auto [never, neverWriter] = rt::newCell<int>();
    rt::startThread(
        [writer = std::move(resultWriter), never = never] { writer.fill(never.read()); });
    const auto gone = std::move(neverWriter);
  }
  testing::internal::CaptureStderr();
  EXPECT_THROW(result.read(), rt::AbandonedCell);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
