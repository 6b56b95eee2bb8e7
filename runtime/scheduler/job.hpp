#pragma once
// The two kinds of work that processor slots run.

namespace rt {

// Names something that threads can wait for. It is only ever compared.
using WaitKey = const void*;

// Work that has to run: the body of a started thread.
class Job {
 public:
  virtual ~Job() = default;
  virtual void run() noexcept = 0;
};

// Work that is only offered: whoever claims it first runs it, be that an idle
// slot or a thread that needs its value. A pool may hold the last reference to
// a claimed task, so its destructor must not use the slots.
class Task : public Job {
 public:
  // True for the first caller alone, who must then run the task.
  [[nodiscard]] virtual bool claim() noexcept = 0;
  [[nodiscard]] virtual bool isClaimed() const noexcept = 0;
};

}  // namespace rt
