/*
 * Encodes text under the handle's mutex, gathers the bytes in a buffer and writes them out when
 * the buffering calls for it. Encoding comes before the buffer is touched, so a text that fails
 * there leaves it as it was.
 */
#include "runtime/text/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runtime/text/io_failure.hpp"

namespace rt {

Handle::Handle(int fd, std::string name, Buffering buffering, std::unique_ptr<Encoder> encoder,
               Unencodable policy)
    : fd_(fd),
      name_(std::move(name)),
      buffering_(buffering),
      policy_(policy),
      encoder_(std::move(encoder)) {}

void Handle::write(std::string_view utf8) {
  const std::lock_guard lock(mutex_);
  if (closed_)
    return;
  const std::optional<std::string> bytes = encoder_->encode(utf8, policy_);
  if (!bytes)
    throw IoFailure(name_, EILSEQ);
  // With 8000 bytes waiting, a text of 300 sends those out first and then waits itself. One larger
  // than the buffer goes in whole and is flushed below.
  if (buffer_.size() + bytes->size() > kBufferCapacity)
    flushLocked();
  buffer_ += *bytes;
  // The line feed is looked for in the text, not in its bytes: in UTF-16 a
  // byte 0A can belong to any character.
  const bool lineEnded = buffering_ == Buffering::kLine && utf8.find('\n') != utf8.npos;
  if (lineEnded || buffer_.size() >= kBufferCapacity)
    flushLocked();
}

void Handle::flushAndClose() {
  const std::lock_guard lock(mutex_);
  // Set before the flush, so the handle stays closed even if that throws.
  closed_ = true;
  flushLocked();
}

void Handle::flushLocked() {
  const std::string bytes = std::exchange(buffer_, {});
  for (std::string_view rest = bytes; !rest.empty();) {
    // A write may take only part of the bytes; the loop sends the rest, and repeats a call that a
    // signal interrupted.
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written >= 0)
      rest.remove_prefix(static_cast<std::size_t>(written));
    else if (errno != EINTR)
      throw IoFailure(name_, errno);
  }
}

Handle& standardOutput() {
  static Handle handle(STDOUT_FILENO, "<stdout>",
                       ::isatty(STDOUT_FILENO) ? Buffering::kLine : Buffering::kBlock,
                       encoderFor(localeCharsetName()), Unencodable::kFail);
  return handle;
}

Handle& standardError() {
  static Handle handle(STDERR_FILENO, "<stderr>", Buffering::kLine, encoderFor(localeCharsetName()),
                       Unencodable::kDrop);
  return handle;
}

void writeText(std::string_view utf8) {
  standardOutput().write(utf8);
}

void writeLine(std::string_view utf8) {
  // A single call, so no other thread's text can come between the line and its line feed.
  standardOutput().write(std::string(utf8) + '\n');
}

}  // namespace rt
