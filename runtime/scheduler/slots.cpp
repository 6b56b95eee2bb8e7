#include "runtime/scheduler/slots.hpp"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace rt {
namespace {

Slots* currentSlots = nullptr;

// The slot whose pool the calling thread uses; none for a thread that is
// neither the main thread nor a worker.
thread_local std::optional<std::size_t> ownSlot;

}  // namespace

// One thread's place to sleep. Used under the slots' lock, which is what keeps
// a woken sleeper alive until wake() has returned.
class Slots::Sleeper {
 public:
  // What the thread adds to running_ while it is awake.
  const std::size_t weight;

  explicit Sleeper(std::size_t weight) : weight(weight) {}

  void sleep(Lock& lock) {
    wakeUp_.wait(lock, [this] { return std::exchange(woken_, false); });
  }
  void wake() noexcept {
    woken_ = true;
    wakeUp_.notify_one();
  }

 private:
  std::condition_variable wakeUp_;
  bool woken_ = false;
};

struct Slots::Worker {
  explicit Worker(std::size_t slot) : slot(slot) {}

  const std::size_t slot;
  Sleeper sleeper{1};
  std::shared_ptr<Job> handedOver;  // what it was called for; null: to look for work
};

Slots::Slots(SlotsConfig config)
    : count_(config.count),
      threadLimit_(std::max<std::size_t>(config.count, 2)),
      tasks_(config.count, config.poolCapacity) {
  idle_.reserve(threadLimit_);  // so that going idle cannot fail
  currentSlots = this;
  ownSlot = 0;
  const Lock lock(mutex_);
  searching_ = callWorker() != nullptr;
}

Slots::~Slots() {
  {
    Lock lock(mutex_);
    stopping_ = true;
    while (!idle_.empty())
      callWorker();
    workersGone_.wait(lock, [this] { return workers_ == 0; });
  }
  threads_ = {};  // a thread that never ran tells its waiters so, through unblock
  ownSlot.reset();
  currentSlots = nullptr;
}

Slots& Slots::current() {
  if (currentSlots == nullptr)
    throw std::logic_error("no processor slots have been started");
  return *currentSlots;
}

void Slots::start(WaitKey result, std::shared_ptr<Job> thread) {
  const Lock lock(mutex_);
  threads_.push(result, std::move(thread));
  callWorkerIfNeeded();
}

void Slots::offer(const std::shared_ptr<Task>& task) {
  const Lock lock(mutex_);
  tasks_.offer(ownSlot.value_or(0), task);
  callWorkerIfNeeded();
}

void Slots::block(WaitKey key, const std::atomic<bool>& done) {
  Lock lock(mutex_);
  if (done)
    return;
  Sleeper self(ownSlot ? 1 : 0);
  const auto entry = blocked_.emplace(key, &self);
  running_ -= self.weight;
  handSlotTo(key);
  callWorkerIfNeeded();
  if (!threads_.empty() && (running_ == 0 || workers_ == 0)) {
    running_ += self.weight;
    blocked_.erase(entry);
    throw NoThreadLeft();
  }
  self.sleep(lock);
}

void Slots::unblock(WaitKey key) noexcept {
  const Lock lock(mutex_);
  const auto [first, last] = blocked_.equal_range(key);
  for (auto entry = first; entry != last; ++entry) {
    running_ += entry->second->weight;
    entry->second->wake();
  }
  blocked_.erase(first, last);
}

void Slots::serve(Worker& self) noexcept {
  ownSlot = self.slot;
  Lock lock(mutex_);
  do {
    std::shared_ptr<Job> work = std::move(self.handedOver);
    if (!work) {
      searching_ = false;
      work = takeWork(self.slot);
    }
    for (; work; work = takeWork(self.slot)) {
      callWorkerIfNeeded();
      lock.unlock();
      work->run();
      work.reset();  // outside the lock: what it held may unblock other threads
      lock.lock();
    }
  } while (rest(self, lock));
  if (--workers_ == 0)
    workersGone_.notify_one();
}

// The next work for a worker that is itself counted in running_; null when
// there is none, or when the worker is surplus.
std::shared_ptr<Job> Slots::takeWork(std::size_t slot) {
  if (running_ <= threadLimit_ && !threads_.empty())
    return threads_.takeOldest();
  if (running_ <= count_)
    return tasks_.claimFor(slot);
  return nullptr;
}

// Sleeps until the worker is called again. False when it is to retire instead.
bool Slots::rest(Worker& self, Lock& lock) {
  --running_;
  if (stopping_ || idle_.size() == threadLimit_)
    return false;
  idle_.push_back(&self);
  self.sleeper.sleep(lock);
  return true;
}

// If the thread that makes result is still queued, it is the one that gets the
// waiter's slot: so a wait is not held up by the threads queued before it, and
// a recursive fork and join runs depth first, with few threads blocked at once.
void Slots::handSlotTo(WaitKey result) noexcept {
  if (!threads_.holds(result))
    return;
  if (Worker* standIn = callWorker())
    standIn->handedOver = threads_.take(result);
}

// One worker is called at a time. It calls the next if it leaves work behind,
// so a burst spreads over the slots without a wake-up for each piece of it.
void Slots::callWorkerIfNeeded() noexcept {
  if (searching_)
    return;
  const bool threadCanRun = running_ < threadLimit_ && !threads_.empty();
  if (threadCanRun || (running_ < count_ && tasks_.anyUnclaimed()))
    searching_ = callWorker() != nullptr;
}

// Wakes an idle worker, or starts one; null when none is to be had. The worker
// does nothing until the caller has released the lock.
Slots::Worker* Slots::callWorker() noexcept {
  if (idle_.empty())
    return startWorker();
  Worker* worker = idle_.back();
  idle_.pop_back();
  worker->sleeper.wake();
  ++running_;
  return worker;
}

Slots::Worker* Slots::startWorker() noexcept {
  if (workers_ == threadLimit_ + kMaxStandIns)
    return nullptr;
  try {
    const auto worker = std::make_shared<Worker>((workers_ + 1) % count_);
    std::thread([this, worker] { serve(*worker); }).detach();
    ++workers_;
    ++running_;
    return worker.get();
  } catch (const std::exception&) {
    return nullptr;  // no thread, or no memory for one
  }
}

}  // namespace rt
