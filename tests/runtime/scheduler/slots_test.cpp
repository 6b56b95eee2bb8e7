#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/deferred.hpp"
#include "runtime/scheduler/slots.hpp"
#include "runtime/scheduler/threads.hpp"
#include "tests/support/slots_fixture.hpp"

namespace {

using areas::testing::eventually;
using areas::testing::slotsOf;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + (t.tv_usec / 1e6); };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void expectNoProcessorTimeWhileIdle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the workers settle
  const double before = cpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LT(cpuSeconds() - before, 0.005);
}

// Once started, and again once a burst of work is done: no worker is left
// looking for more.
TEST(Slots, IdleWorkersUseNoProcessorTime) {
  rt::Slots slots(slotsOf(std::max(4u, std::thread::hardware_concurrency())));
  expectNoProcessorTimeWhileIdle();
  std::vector<rt::Cell<int>> cells;
  for (int i = 0; i < 1000; ++i) {
    auto [cell, writer] = rt::newCell<int>();
    rt::startThread([writer = writer, i] { writer.fill(i); });
    cells.push_back(cell);
    rt::Deferred<int>([i] { return i; }).offer();
  }
  for (const rt::Cell<int>& cell : cells)
    cell.read();
  expectNoProcessorTimeWhileIdle();
}

TEST(Slots, FullPoolDropsOffersWithoutBlocking) {
  rt::SlotsConfig config = slotsOf(1);
  config.poolCapacity = 2;
  rt::Slots slots(std::move(config));
  std::vector<rt::Deferred<int>> offered;
  for (int i = 0; i < 3; ++i)
    offered.emplace_back([i] { return i; });
  EXPECT_TRUE(offered[0].offer());
  EXPECT_TRUE(offered[1].offer());
  EXPECT_FALSE(offered[2].offer());
  EXPECT_EQ(slots.pooledOffers(), 2u);
  EXPECT_EQ(offered[2].value(), 2);
}

// The only worker is held busy while three offers wait in the test thread's
// pool (slot 0's); once free it takes them from there, oldest first.
TEST(Slots, IdleWorkerTakesOtherPoolsOffersOldestFirst) {
  rt::Slots slots(slotsOf(2));
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<bool> release{false};
  const rt::Deferred<int> blocker([&] {
    while (!release.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
  });
  ASSERT_TRUE(blocker.offer());
  ASSERT_TRUE(eventually([&] { return blocker.isClaimed(); }));
  std::vector<rt::Deferred<int>> offered;
  for (int i = 1; i <= 3; ++i) {
    offered.emplace_back([&, i] {
      const std::lock_guard<std::mutex> lock(mutex);
      order.push_back(i);
      return i;
    });
    ASSERT_TRUE(offered.back().offer());
  }
  release = true;
  EXPECT_TRUE(eventually([&] { return slots.pooledOffers() == 0; }));
  for (const auto& deferred : offered)
    deferred.value();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Slots, NoneStartedIsAFailure) {
  EXPECT_THROW(rt::Slots::current(), std::logic_error);
}

}  // namespace
