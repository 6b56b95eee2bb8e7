// Started threads and their cells when things go wrong. The programs that
// succeed are in src/async_test.cpp.

#include "runtime/scheduler/threads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/deferred.hpp"
#include "tests/support/slots.hpp"

namespace rt {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using StartedThreads = test::OnSlots;
INSTANTIATE_TEST_SUITE_P(, StartedThreads, test::kSlotCounts, testing::PrintToStringParamName());

TEST_P(StartedThreads, AFailureIsReportedAndEndsThatThreadAlone) {
  CaptureStderr();
  const Cell<int> failed = startThread([]() -> int { throw std::runtime_error("chunk lost"); });
  EXPECT_THROW((void)failed.read(), AbandonedCell);
  EXPECT_THROW((void)startThread([]() -> int { throw 42; }).read(), AbandonedCell);
  EXPECT_EQ(startThread([] { return 2; }).read(), 2);
  EXPECT_EQ(GetCapturedStderr(), "areas-tests: chunk lost\nareas-tests: unknown failure\n");
}

// The silence is that thread's alone: the deferred computation that it ran
// keeps the cell's failure for the main thread.
TEST_P(StartedThreads, AWaitThatCanNeverReturnEndsOneSilently) {
  CaptureStderr();
  auto [never, writer] = newCell<int>();
  const Deferred<int> deferred([never = never] { return never.read(); });
  const Cell<int> result = startThread([deferred] { return deferred.value(); });
  test::awaitOthersAsleep();
  { const auto gone = std::move(writer); }
  EXPECT_THROW((void)result.read(), AbandonedCell);
  EXPECT_THROW((void)deferred.value(), AbandonedCell);
  EXPECT_EQ(GetCapturedStderr(), "");
}

// The only worker stays in the first link until the main thread is asleep.
TEST_P(StartedThreads, WithoutStandInsAWaitSleepsWhileOthersRun) {
  const test::ThreadsRefused refused;
  Cell<int> last = startThread([] {
    test::awaitOthersAsleep();
    return 0;
  });
  for (int i = 0; i < 5; ++i)
    last = startThread([last] { return last.read() + 1; });
  EXPECT_EQ(last.read(), 5);
}

// Whichever of the only worker and the main thread blocks last would leave
// nobody to run the child.
TEST(NoThreadLeft, FailsTheWaitOfTheMainThread) {
  const Slots slots({.count = 2});
  std::optional<test::ThreadsRefused> refused(std::in_place);
  const Cell<int> parent = startThread([] { return startThread([] { return 7; }).read(); });
  test::awaitOthersAsleep();
  EXPECT_THROW((void)parent.read(), NoThreadLeft);
  refused.reset();
  EXPECT_EQ(startThread([] { return 1; }).read(), 1);
  EXPECT_EQ(parent.read(), 7);
}

TEST(NoThreadLeft, FailsTheWaitOfAStartedThread) {
  const Slots slots({.count = 2});
  const test::ThreadsRefused refused;
  CaptureStderr();
  const Cell<int> parent = startThread([] {
    test::awaitOthersAsleep();
    return startThread([] { return 7; }).read();
  });
  EXPECT_THROW((void)parent.read(), AbandonedCell);
  EXPECT_EQ(GetCapturedStderr(), "areas-tests: no thread is left to run queued work\n");
}

}  // namespace
}  // namespace rt
