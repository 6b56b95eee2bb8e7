#include "runtime/signals.hpp"

#include <semaphore.h>

#include <csignal>
#include <system_error>
#include <thread>

#include "runtime/ending.hpp"

namespace rt {
namespace {

sem_t interruptTaken;

// A signal handler may not take the locks that a flush needs. So it only
// settles how the process ends, and leaves the ending to the watcher.
void onInterrupt(int) {
  if (claimEnd())
    sem_post(&interruptTaken);
}

void watchForInterrupt() {
  while (sem_wait(&interruptTaken) != 0) {
  }
  endByInterrupt();
}

bool startWatcher() {
  sem_init(&interruptTaken, 0, 0);
  try {
    std::thread(watchForInterrupt).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

bool interruptsIgnored() {
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

void installSignalHandling() {
  std::signal(SIGPIPE, SIG_IGN);
  if (interruptsIgnored() || !startWatcher())
    return;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;  // the second one has the default action
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace rt
