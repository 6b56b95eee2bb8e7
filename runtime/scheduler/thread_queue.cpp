/*
 * A map holds the threads and a deque their order. Taking one out of turn leaves its key in the
 * deque, where takeOldest later skips it.
 */
#include "runtime/scheduler/thread_queue.hpp"

#include <utility>

namespace rt {

void ThreadQueue::push(WaitKey result, std::shared_ptr<Job>&& thread) {
  order_.push_back(result);
  threads_[result] = std::move(thread);
}

std::shared_ptr<Job> ThreadQueue::takeOldest() {
  for (;;) {
    const auto entry = threads_.find(order_.front());
    order_.pop_front();
    if (entry != threads_.end())
      return remove(entry);
  }
}

std::shared_ptr<Job> ThreadQueue::take(WaitKey result) {
  return remove(threads_.find(result));
}

std::shared_ptr<Job> ThreadQueue::remove(Threads::iterator entry) {
  std::shared_ptr<Job> thread = std::move(entry->second);
  threads_.erase(entry);
  // With no thread left, each key in order_ is stale.
  if (threads_.empty())
    order_.clear();
  return thread;
}

}  // namespace rt
