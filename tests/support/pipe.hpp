#pragma once
// A pipe for tests to catch what a file descriptor writes.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace rt::testing {

class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe2 failed");
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeReadEnd();
    closeWriteEnd();
  }

  int readEnd() const noexcept { return readEnd_; }
  int writeEnd() const noexcept { return writeEnd_; }

  void closeReadEnd() noexcept { closeFd(readEnd_); }
  void closeWriteEnd() noexcept { closeFd(writeEnd_); }

  // What has reached the pipe so far, without waiting for more.
  std::string takeAvailable() {
    ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
    std::string bytes;
    while (readOnce(bytes) > 0) {
    }
    ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) & ~O_NONBLOCK);
    return bytes;
  }

  // Appends what one read gives; returns its count, 0 at the end, -1 when
  // nothing is there yet or the read failed.
  ssize_t readOnce(std::string& bytes) {
    std::array<char, 65536> buffer;
    ssize_t count;
    do {
      count = ::read(readEnd_, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    if (count > 0)
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
    return count;
  }

  // Fills the pipe until a further write would block.
  void fill() {
    ::fcntl(writeEnd_, F_SETFL, ::fcntl(writeEnd_, F_GETFL) | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (::write(writeEnd_, block.data(), block.size()) > 0) {
    }
    const std::string byte(1, 'x');
    while (::write(writeEnd_, byte.data(), 1) > 0) {
    }
    ::fcntl(writeEnd_, F_SETFL, ::fcntl(writeEnd_, F_GETFL) & ~O_NONBLOCK);
  }

 private:
  static void closeFd(int& fd) noexcept {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }

  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace rt::testing
