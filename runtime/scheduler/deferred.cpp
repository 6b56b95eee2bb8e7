/*
 * Runs a computation at most once and keeps its outcome: demand claims and runs it in the calling
 * thread, or sleeps until the claimant is done.
 */
#include "runtime/scheduler/deferred.hpp"

namespace rt {

bool DeferredCore::claim() noexcept {
  State expected = State::kPending;
  return state_.compare_exchange_strong(expected, State::kRunning);
}

void DeferredCore::runClaimed() noexcept {
  std::exception_ptr failure;
  try {
    compute();
  } catch (...) {
    failure = std::current_exception();
  }
  // Held so that a waiter between its check and its sleep cannot miss the notification.
  const std::lock_guard<std::mutex> lock(mutex_);
  failure_ = std::move(failure);
  state_.store(State::kKnown);
  known_.notify_all();
}

void DeferredCore::demand() {
  if (state_.load() != State::kKnown) {
    if (claim()) {
      runClaimed();
    } else {
      std::unique_lock<std::mutex> lock(mutex_);
      known_.wait(lock, [this] { return state_.load() == State::kKnown; });
    }
  }
  if (failure_)
    std::rethrow_exception(failure_);
}

}  // namespace rt
