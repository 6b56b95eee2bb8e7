#pragma once
// A pseudo-terminal through which bytes pass as they are written.

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/pipe.hpp"

namespace test {

class Terminal {
 public:
  Terminal() {
    termios raw{};
    ::cfmakeraw(&raw);
    if (::openpty(&screen_, &device_, nullptr, &raw, nullptr) != 0)
      throw std::runtime_error("openpty failed");
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    ::close(screen_);
    ::close(device_);
  }

  int device() const noexcept { return device_; }

  // Closes the device, and gives all that was written to it.
  std::string closeAndRead() {
    ::close(std::exchange(device_, -1));
    return joined(readsOf(screen_));
  }

 private:
  int screen_ = -1;
  int device_ = -1;
};

}  // namespace test
