#include "runtime/scheduler/slots.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <optional>
#include <stdexcept>
#include <string>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/deferred.hpp"
#include "runtime/scheduler/threads.hpp"
#include "tests/support/slots.hpp"

namespace rt {
namespace {

// Two slots. Their one worker is busy with a task of its own while the test
// thread makes its offers; the log shows what ran, in order.
class Offers : public testing::Test {
 protected:
  void SetUp() override {
    Deferred<int>([this] {
      workerBusy_.count_down();
      offersMade_.wait();
      offer('w');
      return 0;
    }).offer();
    workerBusy_.wait();
  }

  Deferred<int> offer(char name) {
    const Deferred<int> task([this, name] {
      log_ += name;
      return 0;
    });
    task.offer();
    return task;
  }

  // Frees the worker, which offers 'w' to its own pool and takes what it finds.
  std::string logOnceTheWorkerIsDone() {
    offersMade_.count_down();
    slots_.reset();
    return log_;
  }

 private:
  std::string log_;
  std::latch workerBusy_{1};
  std::latch offersMade_{1};
  std::optional<Slots> slots_{SlotsConfig{.count = 2, .poolCapacity = 3}};
};

TEST_F(Offers, AreTakenFromTheOwnPoolFirstAndThenOldestFirst) {
  for (const char name : {'1', '2', '3'})
    offer(name);
  EXPECT_EQ(logOnceTheWorkerIsDone(), "w123");
}

TEST_F(Offers, AreDroppedByAFullPoolAndSkippedOnceComputed) {
  offer('1');
  (void)offer('2').value();
  offer('3');
  offer('4');
  EXPECT_EQ(logOnceTheWorkerIsDone(), "2w13");
}

TEST(Slots, StandInsComeOnlyForWorkAndIdleWorkersSleepOrRetire) {
  constexpr std::size_t kSlots = 4;
  constexpr int kReaders = 40;
  std::latch begun(kReaders);
  const Slots slots({.count = kSlots});
  const std::size_t atStart = test::otherThreads().count;

  auto [gate, gateWriter] = newCell<int>();
  for (int i = 0; i < kReaders; ++i) {
    startThread([&begun, gate = gate] {
      begun.count_down();
      return gate.read();
    });
  }
  begun.wait();
  test::awaitOthersAsleep();
  // The first worker is among those at the start.
  EXPECT_LE(test::otherThreads().count, atStart - 1 + kReaders);

  std::move(gateWriter).fill(0);
  test::pollUntil([&] { return test::otherThreads().count < atStart + kSlots; });
  test::awaitOthersAsleep();
}

TEST(Slots, RunNoMoreThreadsAtOnceThanThereAreSlots) {
  std::atomic<int> begun = 0;
  std::latch release(1);
  const Slots slots({.count = 4});
  for (int i = 0; i < 10; ++i) {
    startThread([&] {
      ++begun;
      release.wait();
      return 0;
    });
  }
  test::pollUntil([&] { return begun >= 3; });
  test::awaitOthersAsleep();
  EXPECT_EQ(begun, 3);  // the test thread has the fourth
  release.count_down();
}

TEST(Slots, NoneStartedIsAFailure) {
  EXPECT_THROW((void)Slots::current(), std::logic_error);
}

}  // namespace
}  // namespace rt
