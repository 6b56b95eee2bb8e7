// Linked with the program's own objects, this sends the process signals at
// known calls: the linker's --wrap leads their calls of four C functions here.
//
//   SIGNAL_IN_WAY=w         a signal at the first point of way w: 1 sequential,
//                           2 concurrent, 3 parallel
//   SIGNAL=s                that signal's number (default: SIGINT)
//   INTERRUPTS_AT_WRITE=n   n interrupts as standard output is about to be written
//
// An interrupt in a way always takes the most awkward course: the computation
// is held until the flush is over, and then the raise that ends the process is
// held while the main thread runs on to its own end.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <latch>

namespace {

std::atomic<int> waysBegun = 0;
std::latch flushed(1);
std::latch mainThreadDone(1);

int setting(const char* name, int otherwise = 0) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : otherwise;
}

bool isIgnored(int signal) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler == SIG_IGN;
}

}  // namespace

extern "C" {

double __real_tan(double x);
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_raise(int signal);
int __real_pause();

// Each way begins at 0.0 and never comes back to it.
double __wrap_tan(double x) {
  if (x == 0.0 && ++waysBegun == setting("SIGNAL_IN_WAY")) {
    const int signal = setting("SIGNAL", SIGINT);
    __real_raise(signal);
    if (!isIgnored(signal))
      flushed.wait();
  }
  return __real_tan(x);
}

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
  for (int i = 0; fd == STDOUT_FILENO && i < setting("INTERRUPTS_AT_WRITE"); ++i)
    __real_raise(SIGINT);
  return __real_write(fd, bytes, count);
}

int __wrap_raise(int signal) {
  flushed.count_down();
  mainThreadDone.wait();
  return __real_raise(signal);
}

int __wrap_pause() {
  mainThreadDone.count_down();
  return __real_pause();
}

}  // extern "C"
