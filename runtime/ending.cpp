#include "runtime/ending.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "runtime/text/io_failure.hpp"
#include "runtime/text/output.hpp"
#include "runtime/text/report.hpp"

namespace rt {
namespace {

std::atomic_flag endClaimed;

void claimEndOrSleep() {
  if (claimEnd())
    return;
  for (;;)
    ::pause();
}

// For a flush whose failure has nowhere to go, or matters less than the reason
// why the process is ending.
void flushIgnoringFailure(Handle& handle) noexcept {
  try {
    handle.flushAndClose();
  } catch (...) {
  }
}

bool currentFailureIsBrokenPipe() {
  try {
    throw;
  } catch (const IoFailure& failure) {
    return failure.isBrokenPipe();
  } catch (...) {
    return false;
  }
}

[[noreturn]] void exitWith(int status) {
  flushIgnoringFailure(standardError());
  std::_Exit(status);
}

[[noreturn]] void exitAfterCurrentFailure() {
  if (currentFailureIsBrokenPipe())
    exitWith(EXIT_SUCCESS);
  flushIgnoringFailure(standardOutput());
  reportCurrentFailure();
  exitWith(EXIT_FAILURE);
}

}  // namespace

bool claimEnd() noexcept {
  return !endClaimed.test_and_set();
}

void endByInterrupt() noexcept {
  flushIgnoringFailure(standardOutput());
  flushIgnoringFailure(standardError());
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);  // a container's first process survives its own signals
}

void endNormally() noexcept {
  claimEndOrSleep();
  try {
    standardOutput().flushAndClose();
  } catch (...) {
    exitAfterCurrentFailure();
  }
  exitWith(EXIT_SUCCESS);
}

void endByFailure() noexcept {
  claimEndOrSleep();
  exitAfterCurrentFailure();
}

}  // namespace rt
