#include "runtime/scheduler/slots.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace rt {
namespace {

// The slot that the calling thread drives, if any.
struct Binding {
  Slots* slots = nullptr;
  std::size_t index = 0;
};

thread_local Binding binding;

std::atomic<Slots*> latestSlots{nullptr};

std::size_t onlineProcessors() noexcept {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  return count < 1 ? 1 : static_cast<std::size_t>(count);
}

}  // namespace

void Slots::Work::run() noexcept {
  if (job) {
    job->run();
    job.reset();  // drops what the body holds as soon as it ends
  } else {
    task->runClaimed();
    task.reset();
  }
}

Slots::Slots(SlotsConfig config)
    : poolCapacity_(config.poolCapacity),
      afterOffer_(std::move(config.afterOffer)),
      slots_(std::max<std::size_t>(config.count, 1)),
      previous_(latestSlots.exchange(this)),
      outerSlots_(binding.slots),
      outerIndex_(binding.index) {
  binding = Binding{this, 0};
  workers_.reserve(slots_.size() - 1);
  for (std::size_t slot = 1; slot < slots_.size(); ++slot) {
    workers_.emplace_back([this, slot] { serve(slot); });
  }
}

Slots::~Slots() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (Waiter* waiter : idle_)
      waiter->signal();
    idle_.clear();
  }
  for (std::thread& worker : workers_)
    worker.join();
  latestSlots.store(previous_);
  if (binding.slots == this)
    binding = Binding{outerSlots_, outerIndex_};
}

Slots* Slots::find() noexcept {
  return binding.slots != nullptr ? binding.slots : latestSlots.load();
}

Slots& Slots::current() {
  Slots* slots = find();
  if (slots == nullptr)
    throw std::logic_error("no processor slots have been started");
  return *slots;
}

std::size_t Slots::ownSlot() const noexcept {
  return binding.slots == this ? binding.index : 0;
}

void Slots::start(std::unique_ptr<Job> job) {
  const std::lock_guard<std::mutex> lock(mutex_);
  slots_[ownSlot()].threads.push_back(std::move(job));
  wakeOneLocked();
}

bool Slots::offer(std::shared_ptr<Task> task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    auto& pool = slots_[ownSlot()].offers;
    if (pool.size() >= poolCapacity_)
      return false;
    pool.push_back(std::move(task));
    wakeOneLocked();
  }
  if (afterOffer_)
    afterOffer_();
  return true;
}

std::size_t Slots::pooledOffers() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = 0;
  for (const Slot& slot : slots_)
    count += slot.offers.size();
  return count;
}

Slots::Work Slots::takeLocked(std::size_t from) {
  for (std::size_t step = 0; step < slots_.size(); ++step) {
    Slot& slot = slots_[(from + step) % slots_.size()];
    if (!slot.threads.empty()) {
      Work work{std::move(slot.threads.front()), nullptr};
      slot.threads.pop_front();
      return work;
    }
    while (!slot.offers.empty()) {
      std::shared_ptr<Task> task = std::move(slot.offers.front());
      slot.offers.pop_front();
      if (task->claim())
        return Work{nullptr, std::move(task)};
    }
  }
  return Work{};
}

bool Slots::hasWorkLocked() const noexcept {
  return std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) {
    return !slot.threads.empty() || !slot.offers.empty();
  });
}

void Slots::wakeOneLocked() noexcept {
  // A slot thread already awake and looking will find the work, or wake the
  // next one when it finds more than it takes.
  if (searching_ > 0 || idle_.empty())
    return;
  Waiter* waiter = idle_.back();
  idle_.pop_back();
  ++searching_;
  waiter->signal();
}

bool Slots::removeIdleLocked(Waiter& waiter) noexcept {
  const auto found = std::find(idle_.begin(), idle_.end(), &waiter);
  if (found == idle_.end())
    return false;
  idle_.erase(found);
  return true;
}

void Slots::serve(std::size_t slot) {
  binding = Binding{this, slot};
  Waiter& waiter = Waiter::mine();
  for (;;) {
    Work work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      bool searching = false;
      for (;;) {
        if (stopping_)
          return;
        work = takeLocked(slot);
        if (searching)
          --searching_;
        searching = false;
        if (work)
          break;
        idle_.push_back(&waiter);
        lock.unlock();
        waiter.sleep();
        lock.lock();
        searching = !removeIdleLocked(waiter);
      }
      // Work left behind wakes the next sleeper in turn, so a burst of work
      // spreads over the slots without waking them all for each piece.
      if (hasWorkLocked())
        wakeOneLocked();
    }
    work.run();
  }
}

void Slots::helpUntil(Waiter& waiter, const std::function<bool()>& done) {
  if (binding.slots != this) {
    while (!done())
      waiter.sleep();
    return;
  }
  bool searching = false;
  for (;;) {
    Work work;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      const bool finished = done();
      if (!finished)
        work = takeLocked(binding.index);
      if (searching)
        --searching_;
      searching = false;
      if (finished || work) {
        // A wake-up meant for work must not end here.
        if (hasWorkLocked())
          wakeOneLocked();
        if (finished)
          return;
      } else {
        idle_.push_back(&waiter);
      }
    }
    if (work) {
      work.run();
      continue;
    }
    waiter.sleep();
    const std::lock_guard<std::mutex> lock(mutex_);
    searching = !removeIdleLocked(waiter);
  }
}

void startProcessorSlots() {
  SlotsConfig config;
  config.count = onlineProcessors();
  static Slots* const slots = new Slots(std::move(config));
  (void)slots;
}

}  // namespace rt
