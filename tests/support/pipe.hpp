#pragma once
// Catching what is written to a file descriptor.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace test {

// What each read of fd gives, until one gives nothing.
inline std::vector<std::string> readsOf(int fd) {
  std::vector<std::string> reads;
  std::array<char, 65536> buffer;
  for (ssize_t count; (count = ::read(fd, buffer.data(), buffer.size())) > 0;)
    reads.emplace_back(buffer.data(), static_cast<std::size_t>(count));
  return reads;
}

inline std::string joined(const std::vector<std::string>& pieces) {
  return std::accumulate(pieces.begin(), pieces.end(), std::string());
}

// A pipe that never blocks, and keeps writes of up to a page apart.
class Pipe {
 public:
  Pipe() {
    if (::pipe2(ends_.data(), O_CLOEXEC | O_DIRECT | O_NONBLOCK) != 0)
      throw std::runtime_error("pipe2 failed");
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }

  int writeEnd() const noexcept { return ends_[1]; }
  void closeReadEnd() noexcept { ::close(std::exchange(ends_[0], -1)); }

  // What has been written since the last call, one element for each write.
  std::vector<std::string> takeWrites() { return readsOf(ends_[0]); }

 private:
  std::array<int, 2> ends_;
};

}  // namespace test
