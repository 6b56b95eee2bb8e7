#pragma once
// Lightweight threads. Starting one costs a little memory and a queue entry; it
// holds an operating-system thread only from when it begins until it ends.
//
// A started thread runs whether or not anyone waits for it: in the order of
// starting as slots come free, or at once when someone waits for its result. So
// a wait is delayed by the awaited thread, and by what that thread waits for,
// but by no other, as long as stand-ins can be had (see Slots::block).

#include <memory>
#include <type_traits>
#include <utility>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/job.hpp"
#include "runtime/scheduler/slots.hpp"
#include "runtime/text/report.hpp"

namespace rt {

template <typename T, typename Act>
class StartedThread final : public Job {
 public:
  StartedThread(CellWriter<T> result, Act act) : result_(std::move(result)), act_(std::move(act)) {}

  // The writer goes only with the thread, so a failure is reported before any
  // reader learns that the cell is abandoned.
  void run() noexcept override {
    try {
      std::move(result_).fill(act_());
    } catch (const AbandonedCell&) {
      // It would have waited for ever, and such a thread ends silently.
    } catch (...) {
      reportCurrentFailure();
    }
  }

 private:
  CellWriter<T> result_;
  Act act_;
};

// Starts a thread that runs act and fills the returned cell with its value. A
// failure that escapes act is reported, ends that thread alone and abandons the
// cell. What act refers to must live until the cell is filled or abandoned.
template <typename Act, typename T = std::invoke_result_t<Act&>>
Cell<T> startThread(Act act) {
  auto [cell, writer] = newCell<T>();
  const WaitKey key = writer.key();
  Slots::current().start(
      key, std::make_shared<StartedThread<T, Act>>(std::move(writer), std::move(act)));
  return std::move(cell);
}

}  // namespace rt
