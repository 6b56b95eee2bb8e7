#pragma once
// A one-shot event: the only thing on which the runtime ever blocks a thread.

#include <atomic>

#include "runtime/scheduler/job.hpp"

namespace rt {

// Any number of threads may wait for it, before or after it happens. Whatever
// the notifying thread did before notify() is visible after wait() returns.
// The event must outlive every call on it, notify() included.
class Event {
 public:
  // Returns once the event has happened. Until then the calling thread sleeps
  // and its slot goes to another; see Slots::block for that and its failure.
  void wait();
  void notify() noexcept;

  [[nodiscard]] WaitKey key() const noexcept { return this; }

 private:
  // wait() sets awaited_ and then reads happened_; notify() does the reverse.
  // With sequential consistency one of them sees the other, so no wake-up is
  // lost, and an event that nobody waits for never takes the slots' lock.
  std::atomic<bool> happened_ = false;
  std::atomic<bool> awaited_ = false;
};

}  // namespace rt
