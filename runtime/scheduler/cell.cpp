/*
 * Blocks readers of a one-shot cell until it is filled or its last writer is gone. One mutex
 * guards the state, the writer count and the list of waiting readers: awaitFull enlists its waiter
 * there, and fill or the last dropWriter settles the cell and signals them all.
 */
#include "runtime/scheduler/cell.hpp"

#include <algorithm>

#include "runtime/scheduler/slots.hpp"
#include "runtime/scheduler/threads.hpp"
#include "runtime/scheduler/waiter.hpp"
#include "runtime/text/report.hpp"

namespace rt {

bool CellCore::isFull() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::kFull;
}

void CellCore::awaitFull() {
  Waiter& waiter = Waiter::mine();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Checked and enlisted under one lock, so that a settling in between cannot miss this reader.
    if (state_ == State::kEmpty)
      readers_.push_back(&waiter);
  }
  const auto settled = [this] {
    const std::lock_guard<std::mutex> lock(mutex_);
    return state_ != State::kEmpty;
  };
  if (Slots* slots = Slots::find()) {
    slots->helpUntil(waiter, settled);
  } else {
    while (!settled())
      waiter.sleep();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == State::kFull)
    return;
  // The cell was abandoned: a started thread gets ThreadKilled, any other thread AbandonedCell.
  if (inStartedThread())
    throw ThreadKilled();
  throw AbandonedCell();
}

void CellCore::fill(const std::function<void()>& store) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::kEmpty)
    throw std::logic_error("fill of a cell that is already full");
  // If store throws, the cell stays empty and no reader is signalled.
  store();
  settleLocked(State::kFull);
}

void CellCore::addWriter() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++writers_;
}

void CellCore::dropWriter() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (--writers_ == 0 && state_ == State::kEmpty)
    settleLocked(State::kAbandoned);
}

// Readers are signalled under the lock: a reader that has seen the cell
// settled may end, and its waiter with it, once the lock is released.
void CellCore::settleLocked(State state) noexcept {
  state_ = state;
  for (Waiter* reader : readers_)
    reader->signal();
  readers_.clear();
}

}  // namespace rt
