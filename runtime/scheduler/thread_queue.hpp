#pragma once
// Started threads that have not begun to run. Not thread-safe.

#include <deque>
#include <memory>
#include <unordered_map>

#include "runtime/scheduler/job.hpp"

namespace rt {

// First in, first out, except that a thread can be taken out of turn by naming
// its result: what those who wait for it are waiting for.
class ThreadQueue {
 public:
  [[nodiscard]] bool empty() const noexcept { return threads_.empty(); }
  [[nodiscard]] bool holds(WaitKey result) const { return threads_.contains(result); }

  // No two queued threads may have the same result.
  void push(WaitKey result, std::shared_ptr<Job>&& thread);
  // Requires !empty().
  [[nodiscard]] std::shared_ptr<Job> takeOldest();
  // Requires holds(result).
  [[nodiscard]] std::shared_ptr<Job> take(WaitKey result);

 private:
  using Threads = std::unordered_map<WaitKey, std::shared_ptr<Job>>;

  std::shared_ptr<Job> remove(Threads::iterator entry);

  Threads threads_;
  // The keys of threads_, oldest first, among stale ones of threads taken out
  // of turn. Should a stale key come into use again, its new thread runs early.
  std::deque<WaitKey> order_;
};

}  // namespace rt
