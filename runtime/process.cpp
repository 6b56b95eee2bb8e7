#include "runtime/process.hpp"

#include <clocale>
#include <cstdlib>

#include "runtime/failure.hpp"
#include "runtime/output.hpp"
#include "runtime/signals.hpp"
#include "runtime/slots.hpp"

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

void flushStandardError() noexcept {
  try {
    standardError().flush();
  } catch (...) {
    // Standard error is where failures go; there is nowhere else.
  }
}

}  // namespace

void shutDown(int status) {
  if (!flushStandardOutput())
    status = 0;
  flushStandardError();
  std::_Exit(status);
}

void failProcess(const char* text) {
  try {
    standardOutput().flush();
  } catch (...) {
    // The failure being reported is the one that matters.
  }
  flushStandardError();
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
