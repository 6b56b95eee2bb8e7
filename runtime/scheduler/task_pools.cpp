/*
 * Keeps offered tasks oldest first; one claimed elsewhere stays queued until anyUnclaimed or
 * claimFor meets it.
 */
#include "runtime/scheduler/task_pools.hpp"

#include <utility>

namespace rt {

void TaskPools::offer(std::size_t slot, const std::shared_ptr<Task>& task) {
  if (pools_[slot].size() < capacity_)
    pools_[slot].push_back(task);
}

bool TaskPools::anyUnclaimed() {
  for (Pool& pool : pools_) {
    while (!pool.empty() && pool.front()->isClaimed())
      pool.pop_front();
    if (!pool.empty())
      return true;
  }
  return false;
}

std::shared_ptr<Task> TaskPools::claimFor(std::size_t slot) {
  for (std::size_t step = 0; step < pools_.size(); ++step) {
    // Starts at the slot's own pool and wraps around: slot 2 of 4 tries 2, 3, 0, 1.
    Pool& pool = pools_[(slot + step) % pools_.size()];
    while (!pool.empty()) {
      std::shared_ptr<Task> task = std::move(pool.front());
      pool.pop_front();
      // A task that somebody else has claimed is let go here.
      if (task->claim())
        return task;
    }
  }
  return nullptr;
}

}  // namespace rt
