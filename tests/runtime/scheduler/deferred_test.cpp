#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scheduler/deferred.hpp"
#include "runtime/scheduler/slots.hpp"
#include "tests/support/slots_fixture.hpp"

namespace {

using areas::testing::eventually;
using areas::testing::slotsOf;

TEST(Deferred, RunsWhenFirstNeededInTheNeedingThreadAndKeepsItsValue) {
  int runs = 0;
  std::thread::id computer;
  const rt::Deferred<int> deferred([&] {
    ++runs;
    computer = std::this_thread::get_id();
    return 42;
  });
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(deferred.value(), 42);
  EXPECT_EQ(deferred.value(), 42);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(computer, std::this_thread::get_id());
}

// The first demander computes; the others find it under way and wait.
TEST(Deferred, ConcurrentDemandersShareOneComputation) {
  std::atomic<int> runs{0};
  const rt::Deferred<std::string> deferred([&] {
    runs.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::string("shared");
  });
  std::vector<std::thread> demanders;
  std::vector<const std::string*> seen(8, nullptr);
  for (std::size_t t = 0; t < seen.size(); ++t) {
    demanders.emplace_back([&, t] { seen[t] = &deferred.value(); });
  }
  for (std::thread& demander : demanders)
    demander.join();
  EXPECT_EQ(runs.load(), 1);
  for (const std::string* value : seen)
    EXPECT_EQ(value, seen[0]);
  EXPECT_EQ(*seen[0], "shared");
}

TEST(Deferred, FailureReachesEveryDemander) {
  std::atomic<int> runs{0};
  const rt::Deferred<int> deferred([&]() -> int {
    runs.fetch_add(1);
    throw std::runtime_error("no value");
  });
  std::thread other([&] { EXPECT_THROW(deferred.value(), std::runtime_error); });
  other.join();
  try {
    deferred.value();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "no value");
  }
  EXPECT_EQ(runs.load(), 1);
}

TEST(Deferred, OfferTakenByAnIdleSlotIsComputedThere) {
  rt::Slots slots(slotsOf(2));
  std::thread::id computer;
  const rt::Deferred<int> deferred([&] {
    computer = std::this_thread::get_id();
    return 7;
  });
  EXPECT_TRUE(deferred.offer());
  ASSERT_TRUE(eventually([&] { return deferred.isClaimed(); }));
  EXPECT_EQ(deferred.value(), 7);
  EXPECT_NE(computer, std::this_thread::get_id());
}

TEST(Deferred, OfferOfAClaimedComputationIsSkipped) {
  rt::Slots slots(slotsOf(1));
  const rt::Deferred<int> deferred([] { return 1; });
  deferred.value();
  EXPECT_FALSE(deferred.offer());
  EXPECT_EQ(slots.pooledOffers(), 0u);
}

}  // namespace
