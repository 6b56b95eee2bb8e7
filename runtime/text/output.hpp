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
  kNone,   // every write leaves at once, in one system write
  kLine,   // bytes leave when a line feed is written, or when the buffer fills
  kBlock,  // bytes leave when the buffer is full, or at a flush
};

inline constexpr std::size_t kBufferCapacity = 8192;

class Handle {
 public:
  Handle(int fd, std::string name, Buffering buffering, std::unique_ptr<Encoder> encoder);
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  const std::string& name() const noexcept { return name_; }
  Buffering buffering() const noexcept { return buffering_; }

  // Encodes utf8 and hands it to the buffer. Throws IoFailure when a
  // character cannot be represented (nothing of the text is kept then) or
  // when a write of the buffer fails.
  void write(std::string_view utf8);
  // Writes the buffered bytes; throws IoFailure when that fails. The bytes are
  // gone either way, so a failed flush is never retried.
  void flush();
  // Flushes as flush does, and makes every later write do nothing: for the
  // end of the process, when no further text may leave.
  void flushAndClose();
  // Encodes text, dropping what the character set cannot represent, and
  // writes it together with anything buffered in one system write.
  void writeWhole(std::string_view utf8);

 private:
  void writeBytes(std::string_view bytes);  // one system write, retried if partial
  void flushLocked();

  std::mutex mutex_;
  const int fd_;
  const std::string name_;
  const Buffering buffering_;
  std::unique_ptr<Encoder> encoder_;  // stateful: used under the lock only
  std::string buffer_;
  bool closed_ = false;
};

// Line buffering for a terminal, where a person reads each line as it comes,
// block buffering for anything else.
Buffering outputBufferingFor(int fd);

// The standard handles, made on first use from the character-type locale;
// standard output is line-buffered on a terminal and block-buffered otherwise,
// standard error is unbuffered.
Handle& standardOutput();
Handle& standardError();

// Writes text to standard output.
void writeText(std::string_view utf8);
// Writes text and a line feed to standard output.
void writeLine(std::string_view utf8);

// A failure report on h: one system write.
inline void writeReport(Handle& h, std::string_view line) {
  h.writeWhole(line);
}

}  // namespace rt
