#pragma once
// For tests that run work on processor slots.

#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "runtime/scheduler/slots.hpp"

namespace test {

// Runs each test of a suite on 1, 2 and 8 slots:
//   INSTANTIATE_TEST_SUITE_P(, Suite, test::kSlotCounts, testing::PrintToStringParamName());
class OnSlots : public testing::TestWithParam<std::size_t> {
  const rt::Slots slots_{{.count = GetParam()}};
};
inline const auto kSlotCounts = testing::Values(1u, 2u, 8u);

// For a state that no latch can announce. If it never comes, the test's
// deadline does.
inline void pollUntil(const std::function<bool()>& condition) {
  while (!condition())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The process's operating-system threads other than the caller.
struct OtherThreads {
  std::size_t count = 0;
  std::size_t awake = 0;
};

inline OtherThreads otherThreads() {
  OtherThreads others;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(::gettid()))
      continue;
    std::string stat;
    std::getline(std::ifstream(task.path() / "stat"), stat);
    ++others.count;
    others.awake += stat.find(") S ") == std::string::npos;
  }
  return others;
}

// Returns once every other thread has got as far as it can.
inline void awaitOthersAsleep() {
  pollUntil([] { return otherThreads().awake == 0; });
}

// While it lives the system refuses new threads, for a stack that cannot be had.
class ThreadsRefused {
 public:
  ThreadsRefused() {
    pthread_getattr_default_np(&attributes_);
    pthread_attr_getstacksize(&attributes_, &usualStack_);
    setStack(std::size_t{1} << 60);
  }
  ThreadsRefused(const ThreadsRefused&) = delete;
  ThreadsRefused& operator=(const ThreadsRefused&) = delete;
  ~ThreadsRefused() {
    setStack(usualStack_);
    pthread_attr_destroy(&attributes_);
  }

 private:
  void setStack(std::size_t size) {
    pthread_attr_setstacksize(&attributes_, size);
    pthread_setattr_default_np(&attributes_);
  }

  pthread_attr_t attributes_;
  std::size_t usualStack_ = 0;
};

}  // namespace test
