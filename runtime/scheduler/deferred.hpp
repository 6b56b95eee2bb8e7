#pragma once
// Deferred computations: run when first needed, in the thread that needs them,
// and kept for every later use. One can also be offered as a parallel task, so
// that an idle processor slot may compute it before it is needed.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/scheduler/event.hpp"
#include "runtime/scheduler/job.hpp"
#include "runtime/scheduler/slots.hpp"

namespace rt {

// Copies share one computation, which runs at most once, and its outcome. Any
// thread may use them. Destroying a T must not use the slots (see Task).
template <typename T>
class Deferred {
 public:
  explicit Deferred(std::function<T()> computation)
      : state_(std::make_shared<State>(std::move(computation))) {}

  // The value: computed here if nobody has begun to, else awaited as by
  // Event::wait. A failure is kept like a value and raised for every caller.
  [[nodiscard]] const T& value() const {
    if (state_->claim())
      state_->run();
    state_->known.wait();
    if (state_->failure)
      std::rethrow_exception(state_->failure);
    return *state_->value;
  }

  // Never blocks. The offer is dropped when the calling thread's slot's pool is
  // full, and skipped once somebody has begun the computation.
  void offer() const { Slots::current().offer(state_); }

 private:
  struct State final : Task {
    explicit State(std::function<T()> computation) : computation(std::move(computation)) {}

    bool claim() noexcept override { return !claimed.exchange(true); }
    bool isClaimed() const noexcept override { return claimed; }

    void run() noexcept override {
      try {
        value.emplace(computation());
      } catch (...) {
        failure = std::current_exception();
      }
      computation = nullptr;  // what it captured is no longer needed
      known.notify();
    }

    std::function<T()> computation;
    std::atomic<bool> claimed = false;
    std::optional<T> value;
    std::exception_ptr failure;
    Event known;  // value or failure is set, and never changes again
  };

  std::shared_ptr<State> state_;
};

}  // namespace rt
