#include "runtime/signals.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include "runtime/text/output.hpp"

namespace rt {
namespace {

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

void flushQuietly(Handle& handle) noexcept {
  try {
    handle.flushAndClose();
  } catch (...) {
    // The process ends by the interrupt whatever became of its output.
  }
}

// From here on SIGINT takes its default action in this thread, so a second
// interrupt kills the process even while a flush is blocked.
[[noreturn]] void endByInterrupt() {
  std::signal(SIGINT, SIG_DFL);
  const sigset_t set = interruptSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  flushQuietly(standardOutput());
  flushQuietly(standardError());
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);  // only if SIGINT was somehow survived
}

// Sleeps in sigwait until the first interrupt.
void watchInterrupts() {
  const sigset_t set = interruptSet();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  endByInterrupt();
}

// A signal that is blocked is kept pending even when ignored, and sigwait
// would take it; an ignored interrupt must not reach the watcher at all.
bool interruptsIgnored() {
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandling() {
  std::signal(SIGPIPE, SIG_IGN);
  if (interruptsIgnored())
    return;
  const sigset_t set = interruptSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread(watchInterrupts).detach();
  } catch (...) {
    // Without a watcher an interrupt just kills the process, unflushed.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  }
}

}  // namespace rt
