#pragma once
// Processor slots: the limit on how many threads compute at once. The thread
// that makes the Slots (the main thread) drives one of them. Worker threads
// drive the others, running started threads and offered tasks; they are made
// when there is work for them, and sleep when there is none.
//
// A blocked thread never runs other work. It gives its slot to another worker,
// its stand-in, and sleeps. Once unblocked it goes on at once, even if every
// slot is taken; the next worker to finish its work is then surplus and gives
// way. Idle workers beyond the number of slots retire.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "runtime/scheduler/job.hpp"
#include "runtime/scheduler/task_pools.hpp"
#include "runtime/scheduler/thread_queue.hpp"

namespace rt {

// The most workers there are beyond those that the slots themselves need.
inline constexpr std::size_t kMaxStandIns = 10'000;

class NoThreadLeft : public std::runtime_error {
 public:
  NoThreadLeft() : std::runtime_error("no thread is left to run queued work") {}
};

struct SlotsConfig {
  std::size_t count = 1;            // at least 1
  std::size_t poolCapacity = 1024;  // offers that each slot's pool holds at once
};

// A process has one Slots at a time. Any thread may call its members.
class Slots {
 public:
  // Starts the first worker at once, ahead of whatever else in the process may
  // want the last thread that the system allows. A refused worker, now or
  // later, is no failure: the work waits for the workers there are.
  explicit Slots(SlotsConfig config);
  // Lets the workers finish the started threads, and waits until they are gone.
  ~Slots();
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;

  // Throws std::logic_error when there are none.
  [[nodiscard]] static Slots& current();

  // Queues a started thread. It runs when its turn for a slot comes, or as soon
  // as some thread blocks on result, whichever is first.
  void start(WaitKey result, std::shared_ptr<Job> thread);
  // Offers a task to idle slots, through the calling thread's slot's pool.
  void offer(const std::shared_ptr<Task>& task);

  // Returns once done is set; whoever sets it calls unblock(key) afterwards.
  // Where no stand-in can be had (kMaxStandIns, or the system refuses), the
  // caller just sleeps, unless that would leave no thread at all to run the
  // queued ones: then it throws NoThreadLeft.
  void block(WaitKey key, const std::atomic<bool>& done);
  void unblock(WaitKey key) noexcept;

 private:
  class Sleeper;
  struct Worker;
  using Lock = std::unique_lock<std::mutex>;

  // All but serve are called with mutex_ held.
  void serve(Worker& self) noexcept;
  std::shared_ptr<Job> takeWork(std::size_t slot);
  bool rest(Worker& self, Lock& lock);
  void handSlotTo(WaitKey result) noexcept;
  void callWorkerIfNeeded() noexcept;
  Worker* callWorker() noexcept;
  Worker* startWorker() noexcept;

  const std::size_t count_;
  // How many may run at once before a started thread has to queue: never fewer
  // than two, so that a busy main thread does not starve it on a single slot.
  const std::size_t threadLimit_;

  std::mutex mutex_;
  ThreadQueue threads_;
  TaskPools tasks_;
  std::multimap<WaitKey, Sleeper*> blocked_;
  std::vector<Worker*> idle_;
  std::size_t workers_ = 0;  // running, blocked or idle
  // The main thread and the workers, less the blocked and the idle ones. A
  // sleeper is counted by whoever wakes it, so 0 means that none will ever run.
  std::size_t running_ = 1;
  bool searching_ = false;  // a worker is on its way to look for work
  bool stopping_ = false;
  std::condition_variable workersGone_;
};

}  // namespace rt
