#pragma once
// A thread's own place to sleep until someone has something for it.

#include <condition_variable>
#include <mutex>

namespace rt {

// A sticky wake-up signal: a signal given while nobody sleeps is kept for the
// next sleep, so a sleeper that checks its condition, then sleeps, misses no
// signal sent in between. Sleeps may end without a change to what the sleeper
// waits for, so sleepers re-check their condition after every sleep.
class Waiter {
 public:
  // The calling thread's waiter.
  static Waiter& mine() noexcept;

  void signal() noexcept;
  // Returns once a signal has come since the last sleep ended.
  void sleep() noexcept;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
};

}  // namespace rt
