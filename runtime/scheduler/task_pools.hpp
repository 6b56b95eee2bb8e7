#pragma once
// One bounded pool of offered tasks for each processor slot. Not thread-safe.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/scheduler/job.hpp"

namespace rt {

class TaskPools {
 public:
  TaskPools(std::size_t slots, std::size_t capacity) : pools_(slots), capacity_(capacity) {}

  // Puts task into slot's pool; a full pool drops it.
  void offer(std::size_t slot, const std::shared_ptr<Task>& task);
  // Whether any task is still to be claimed. Discards the claimed ones it meets.
  [[nodiscard]] bool anyUnclaimed();
  // Claims the oldest unclaimed task of slot's own pool, else of another; null
  // when there is none.
  [[nodiscard]] std::shared_ptr<Task> claimFor(std::size_t slot);

 private:
  using Pool = std::deque<std::shared_ptr<Task>>;

  std::vector<Pool> pools_;
  const std::size_t capacity_;
};

}  // namespace rt
