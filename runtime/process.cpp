#include "runtime/process.hpp"

#include <clocale>
#include <cstdlib>

#include "runtime/scheduler/slots.hpp"
#include "runtime/signals.hpp"
#include "runtime/text/output.hpp"
#include "runtime/text/report.hpp"

namespace rt {
namespace {

// Flushes standard output. Returns false after a broken pipe, which ends the
// process quietly; any other failure is reported and ends it with status 1.
bool flushStandardOutput() {
  try {
    standardOutput().flush();
    return true;
  } catch (const IoFailure& failure) {
    if (failure.isBrokenPipe())
      return false;
    reportFailure(failure.what());
    std::_Exit(1);
  }
}

// Flushes a handle whose failure has nowhere to go: standard error itself,
// or standard output while a failure that matters more is being reported.
void flushIgnoringFailure(Handle& handle) noexcept {
  try {
    handle.flush();
  } catch (...) {
  }
}

}  // namespace

void shutDown(int status) {
  if (!flushStandardOutput())
    status = 0;
  flushIgnoringFailure(standardError());
  std::_Exit(status);
}

void failProcess(const char* text) {
  flushIgnoringFailure(standardOutput());
  flushIgnoringFailure(standardError());
  reportFailure(text);
  std::_Exit(1);
}

void runProcess(int argc, char** argv, Program program) {
  setProgramName(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  std::setlocale(LC_CTYPE, "");
  installSignalHandling();
  startProcessorSlots();
  try {
    program();
  } catch (const IoFailure& failure) {
    if (failure.isBrokenPipe())
      std::_Exit(0);
    failProcess(failure.what());
  } catch (...) {
    failProcess(currentFailureText().c_str());
  }
  shutDown(0);
}

}  // namespace rt
