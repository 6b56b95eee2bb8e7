#pragma once
// Processor slots: the places where lightweight threads and parallel tasks
// run. The thread that makes a Slots drives slot 0; every other slot has a
// worker thread of its own. Each slot keeps a queue of started threads and a
// bounded pool of offered tasks; an idle worker serves its own slot first and
// then takes from the others, and sleeps when there is nothing at all to do.
//
// Work runs to completion: a body that blocks keeps its slot's thread, which
// meanwhile runs other queued work itself (see helpUntil), so a blocked body
// never starves the slot it runs on.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/scheduler/waiter.hpp"

namespace rt {

// A started thread's body, queued until a slot runs it.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run() noexcept = 0;
};

// A computation offered as a parallel task. A slot that takes it claims it
// first; a task already claimed (known, or under way elsewhere) is skipped.
class Task {
 public:
  virtual ~Task() = default;
  // Makes the calling thread the task's computer; false when it already has
  // one.
  virtual bool claim() noexcept = 0;
  // Computes a claimed task. A failure is kept in the task, for whoever
  // demands its value.
  virtual void runClaimed() noexcept = 0;
};

struct SlotsConfig {
  std::size_t count = 1;            // slots; 0 counts as 1
  std::size_t poolCapacity = 1024;  // offers each slot's pool holds at once
  // Called after an offer has entered a pool, in the offering thread. Lets
  // tests hold the offerer back until a worker has taken the task.
  std::function<void()> afterOffer;
};

class Slots {
 public:
  explicit Slots(SlotsConfig config);
  // Stops and joins the workers; queued bodies and pooled offers are
  // discarded. Nothing may use the slots during or after this.
  ~Slots();
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;

  std::size_t count() const noexcept { return slots_.size(); }

  // The slots that the calling thread uses: those whose slot it drives, else
  // the most recently made Slots still alive. Throws std::logic_error when
  // there are none.
  static Slots& current();
  // The same, or null when there are none.
  static Slots* find() noexcept;

  // Queues a body on the calling thread's slot (slot 0 for a thread that
  // drives none). Every queued body runs, unless the slots are destroyed
  // first.
  void start(std::unique_ptr<Job> job);
  // Puts a task into the calling thread's slot's pool (slot 0's for a thread
  // that drives none); a full pool drops it. Never blocks. True when pooled.
  bool offer(std::shared_ptr<Task> task);
  // Offers waiting in all pools, taken or not yet looked at.
  std::size_t pooledOffers() const;

  // Blocks the calling thread until done() is true. A thread that drives a
  // slot of these slots runs queued work meanwhile, and sleeps only when there
  // is none; any other thread just sleeps. Whatever makes done() true must
  // then signal the waiter of the calling thread. done() may be called with
  // the slots' lock held, so it must take no lock under which work is started
  // or offered.
  void helpUntil(Waiter& waiter, const std::function<bool()>& done);

 private:
  struct Slot {
    std::deque<std::unique_ptr<Job>> threads;
    std::deque<std::shared_ptr<Task>> offers;
  };
  // One piece of work taken from a slot: a body, or a claimed task.
  struct Work {
    std::unique_ptr<Job> job;
    std::shared_ptr<Task> task;
    explicit operator bool() const noexcept { return job || task; }
    void run() noexcept;
  };

  std::size_t ownSlot() const noexcept;
  Work takeLocked(std::size_t from);
  bool hasWorkLocked() const noexcept;
  void wakeOneLocked() noexcept;
  // False when a waker had already taken the waiter off the idle list.
  bool removeIdleLocked(Waiter& waiter) noexcept;
  void serve(std::size_t slot);

  const std::size_t poolCapacity_;
  const std::function<void()> afterOffer_;
  mutable std::mutex mutex_;
  std::vector<Slot> slots_;
  std::vector<Waiter*> idle_;  // slot threads asleep for want of work
  std::size_t searching_ = 0;  // slot threads woken for work, not yet looked
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  Slots* previous_;  // the current slots before these were made
  // The slot that the making thread drove before, driven again afterwards.
  Slots* outerSlots_;
  std::size_t outerIndex_;
};

// Makes the process's slots, one per online processor, driven from the
// calling thread (the main thread). They are never destroyed: the process
// ends without waiting for their workers.
void startProcessorSlots();

}  // namespace rt
