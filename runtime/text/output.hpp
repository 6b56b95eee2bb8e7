#pragma once
// Text output handles: characters are encoded into the handle's character set
// when they are written, and leave the process as the handle's buffering says.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/text/codec.hpp"

namespace rt {

enum class Buffering {
  kLine,   // bytes leave when a line feed is written, or when the buffer is full
  kBlock,  // bytes leave when the buffer is full
};

inline constexpr std::size_t kBufferCapacity = 8192;

// Any thread may use a handle. Bytes whose write has failed are gone: they are
// never tried again.
class Handle {
 public:
  Handle(int fd, std::string name, Buffering buffering, std::unique_ptr<Encoder> encoder,
         Unencodable policy);

  // Encodes utf8 and hands it to the buffer. Throws IoFailure when a write of
  // the buffer fails, or when a character cannot be represented and the policy
  // is kFail (nothing of the text is kept then).
  void write(std::string_view utf8);
  // Writes the buffered bytes and makes every later write do nothing: for the
  // end of the process, when no further text may leave. Throws IoFailure.
  void flushAndClose();

 private:
  void flushLocked();

  const int fd_;
  const std::string name_;
  const Buffering buffering_;
  const Unencodable policy_;

  std::mutex mutex_;
  const std::unique_ptr<Encoder> encoder_;  // stateful: used under the lock only
  std::string buffer_;
  bool closed_ = false;
};

// The standard handles, made on first use from the character-type locale.
// Standard output is line-buffered on a terminal, where a person reads each line
// as it comes, and block-buffered otherwise. Standard error is line-buffered and
// drops what it cannot encode.
[[nodiscard]] Handle& standardOutput();
[[nodiscard]] Handle& standardError();

// Writes text to standard output.
void writeText(std::string_view utf8);
// Writes text and a line feed to standard output.
void writeLine(std::string_view utf8);

}  // namespace rt
