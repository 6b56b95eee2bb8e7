// Programs made of async and wait, each on 1, 2 and 8 slots. A fault in the
// scheduler shows here as a hang.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "src/Main.hpp"
#include "tests/support/slots.hpp"

namespace areas {
namespace {

class Async : public test::OnSlots {
 protected:
  // A thread that keeps its slot until release(), and then yields value.
  template <typename T>
  ASync<T> held(T value) {
    return async([value, released = released_] {
      released.wait();
      return value;
    });
  }
  // Lets every other thread get as far as it can, and then the held ones go.
  void release() {
    test::awaitOthersAsleep();
    release_.set_value();
  }

 private:
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future();
};
INSTANTIATE_TEST_SUITE_P(, Async, test::kSlotCounts, testing::PrintToStringParamName());

TEST_P(Async, Chain) {
  auto last = held(0);
  for (int i = 0; i < 30; ++i)
    last = async([last] { return wait(last) + 1; });
  release();
  EXPECT_EQ(wait(last), 30);
}

TEST_P(Async, AcyclicGraph) {
  std::vector<ASync<int>> fibonacci = {held(0), held(1)};
  for (int i = 2; i <= 30; ++i) {
    fibonacci.push_back(
        async([a = fibonacci[i - 2], b = fibonacci[i - 1]] { return wait(a) + wait(b); }));
  }
  release();
  EXPECT_EQ(wait(fibonacci[30]), 832'040);
}

int leavesOfTree(int depth) {
  if (depth == 0)
    return 1;
  const auto left = async([depth] { return leavesOfTree(depth - 1); });
  const auto right = async([depth] { return leavesOfTree(depth - 1); });
  return wait(left) + wait(right);
}

TEST_P(Async, RecursiveForkAndJoin) {
  EXPECT_EQ(leavesOfTree(7), 128);
}

TEST_P(Async, ManyReadersOfOneHandle) {
  const auto handle = held(std::string("value"));
  std::vector<ASync<std::string>> readers;
  for (int i = 0; i < 50; ++i)
    readers.push_back(async([handle] { return wait(handle) + wait(handle); }));
  std::jthread foreignReader([handle] { EXPECT_EQ(wait(handle), "value"); });
  release();
  for (const auto& reader : readers)
    EXPECT_EQ(wait(reader), "valuevalue");
  EXPECT_EQ(wait(handle), "value");
}

// The unrelated threads fill every slot, and more are queued on both sides of
// the awaited ones.
TEST_P(Async, WaitReturnsWhileUnrelatedThreadsAreHeld) {
  for (int i = 0; i < 10; ++i)
    held(0);
  const auto inner = async([] { return 20; });
  const auto outer = async([inner] { return wait(inner) + 1; });
  held(0);
  EXPECT_EQ(wait(outer), 21);
  release();
}

// To the scheduler, a main thread that waits for a future is busy.
TEST_P(Async, ThreadThatNobodyWaitsForRuns) {
  std::promise<void> ran;
  const auto hasRun = ran.get_future();
  async([ran = std::move(ran)]() mutable {
    ran.set_value();
    return 0;
  });
  hasRun.wait();
}

TEST_P(Async, EffectsOfTheActAreVisibleAfterTheWait) {
  std::vector<int> written(10'000);
  std::vector<ASync<int>> handles;
  for (int& element : written)
    handles.push_back(async([&element] { return ++element; }));
  for (std::size_t i = 0; i < handles.size(); ++i) {
    wait(handles[i]);
    EXPECT_EQ(written[i], 1) << i;
  }
}

}  // namespace
}  // namespace areas
