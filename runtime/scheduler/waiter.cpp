/*
 * Signaller and sleeper share a flag under a mutex, so a signal that comes before the sleep ends
 * it at once.
 */
#include "runtime/scheduler/waiter.hpp"

namespace rt {

Waiter& Waiter::mine() noexcept {
  thread_local Waiter waiter;
  return waiter;
}

void Waiter::signal() noexcept {
  const std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = true;
  wake_.notify_one();
}

void Waiter::sleep() noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return signalled_; });
  signalled_ = false;
}

}  // namespace rt
