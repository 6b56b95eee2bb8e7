/*
 * Hands a body to the current slots as a job, and counts the bodies under way on each
 * operating-system thread. It is a count and not a flag, so a nested body's end leaves the outer
 * one marked.
 */
#include "runtime/scheduler/threads.hpp"

#include <memory>
#include <utility>

#include "runtime/scheduler/slots.hpp"
#include "runtime/text/report.hpp"

namespace rt {
namespace {

thread_local int startedBodies = 0;  // nested on this thread's stack

class StartedThread final : public Job {
 public:
  explicit StartedThread(std::function<void()> body) : body_(std::move(body)) {}

  void run() noexcept override {
    ++startedBodies;
    runStartedBody(body_);
    --startedBodies;
  }

 private:
  std::function<void()> body_;
};

}  // namespace

void startThread(std::function<void()> body) {
  Slots::current().start(std::make_unique<StartedThread>(std::move(body)));
}

bool inStartedThread() noexcept {
  return startedBodies > 0;
}

}  // namespace rt
