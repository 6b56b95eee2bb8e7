#include "runtime/process.hpp"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>

#include "runtime/ending.hpp"
#include "runtime/scheduler/slots.hpp"
#include "runtime/signals.hpp"
#include "runtime/text/output.hpp"
#include "runtime/text/report.hpp"

namespace rt {
namespace {

std::size_t onlineProcessors() {
  return static_cast<std::size_t>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

// A process that lacks the memory to start up may lack even that for throwing
// std::bad_alloc, and would abort.
[[noreturn]] void failToStartUp() {
  reportOutOfMemory();
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

void runProcess(Program program) {
  std::set_new_handler(failToStartUp);
  std::setlocale(LC_CTYPE, "");
  // Made now, so that the end of the process needs no memory to flush them.
  static_cast<void>(standardOutput());
  static_cast<void>(standardError());
  const Slots slots({.count = onlineProcessors()});  // never destroyed: no ending returns
  installSignalHandling();
  std::set_new_handler(nullptr);

  try {
    program();
  } catch (...) {
    endByFailure();
  }
  endNormally();
}

}  // namespace rt
