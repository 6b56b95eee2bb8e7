#pragma once
// Deferred computations: run when first needed, in the thread that needs
// them, and kept for every later use. One can also be offered as a parallel
// task, so that an idle processor slot may compute it before it is needed.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "runtime/scheduler/slots.hpp"

namespace rt {

// What every deferred computation shares, whatever its value's type. Its
// computation runs at most once: whoever claims it first runs it, and every
// other demander sleeps until it is known. A failure is kept like a value and
// raised again for every demander.
class DeferredCore : public Task {
 public:
  bool claim() noexcept final;
  void runClaimed() noexcept final;

  // Makes the value known, computing it here if nobody has started it, and
  // raises the computation's failure if it failed.
  void demand();
  // True once the computation has been claimed, by a demander or a slot.
  bool isClaimed() const noexcept { return state_.load() != State::kPending; }

 protected:
  // Computes the value and stores it; may throw.
  virtual void compute() = 0;

 private:
  enum class State { kPending, kRunning, kKnown };

  std::atomic<State> state_{State::kPending};
  std::mutex mutex_;
  std::condition_variable known_;
  std::exception_ptr failure_;
};

// A deferred computation of a T. Copies share one computation and its value.
template <typename T>
class Deferred {
 public:
  explicit Deferred(std::function<T()> computation)
      : core_(std::make_shared<Core>(std::move(computation))) {}

  // The value, computed first if need be; safe from several threads at once.
  const T& value() const {
    core_->demand();
    return *core_->value;
  }
  bool isClaimed() const noexcept { return core_->isClaimed(); }

  // Offers the computation to the calling thread's slot's pool of tasks.
  // Never blocks; the offer is dropped when the pool is full or when the
  // computation has already been claimed. True when pooled.
  bool offer() const {
    if (core_->isClaimed())
      return false;
    return Slots::current().offer(core_);
  }

 private:
  struct Core final : DeferredCore {
    explicit Core(std::function<T()> computation) : computation(std::move(computation)) {}
    void compute() override {
      value.emplace(computation());
      computation = nullptr;  // what it captured is no longer needed
    }
    std::function<T()> computation;
    std::optional<T> value;
  };

  std::shared_ptr<Core> core_;
};

}  // namespace rt
