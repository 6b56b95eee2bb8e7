/*
 * The tests count how often a deferred computation runs and check which thread runs it, what later
 * demanders receive and whether waiting demanders free their slots.
 */
#include "runtime/scheduler/deferred.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/threads.hpp"
#include "tests/support/slots.hpp"

namespace rt {
namespace {

TEST(Deferred, RunsOnceInTheThreadThatFirstNeedsIt) {
  int runs = 0;
  const Deferred<std::thread::id> computer([&] {
    ++runs;
    return std::this_thread::get_id();
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(computer.value(), std::this_thread::get_id());
  EXPECT_EQ(computer.value(), std::this_thread::get_id());
  EXPECT_EQ(runs, 1);
}

TEST(Deferred, KeepsAFailureForEveryDemander) {
  int runs = 0;
  const Deferred<int> deferred([&]() -> int {
    ++runs;
    throw std::range_error("no value");
  });
  // The join puts this demand wholly before the next one, which must therefore meet the kept
  // failure and leave runs at 1.
  std::thread([&] { EXPECT_THROW((void)deferred.value(), std::range_error); }).join();
  EXPECT_THROW((void)deferred.value(), std::range_error);
  EXPECT_EQ(runs, 1);
}

// There are more demanders than slots, and the computation ends only once all
// have begun: each has to give its slot away for the next to run.
TEST(Deferred, DemandersOfOneUnderWayGiveUpTheirSlotsAndShareIt) {
  constexpr int kDemanders = 8;
  std::latch begun(kDemanders);
  std::vector<Cell<const std::string*>> seen;
  const Slots slots({.count = 2});
  std::atomic<int> runs = 0;
  const Deferred<std::string> deferred([&] {
    ++runs;
    for (int i = 0; i < kDemanders; ++i) {
      seen.push_back(startThread([&] {
        begun.count_down();
        // The address is returned, so the check below proves one shared string and not equal
        // copies.
        return &deferred.value();
      }));
    }
    // This wait holds the main thread's slot and leaves one for eight demanders. If a blocked
    // demander kept that one, the latch would stop at 7 and the test would hang.
    begun.wait();
    return std::string("shared");
  });
  EXPECT_EQ(deferred.value(), "shared");
  for (const auto& cell : seen)
    EXPECT_EQ(cell.read(), &deferred.value());
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace rt
