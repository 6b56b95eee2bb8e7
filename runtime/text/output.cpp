#include "runtime/text/output.hpp"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/text/report.hpp"

namespace rt {

Handle::Handle(int fd, std::string name, Buffering buffering, std::unique_ptr<Encoder> encoder)
    : fd_(fd), name_(std::move(name)), buffering_(buffering), encoder_(std::move(encoder)) {
  buffer_.reserve(kBufferCapacity);
}

void Handle::write(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  if (closed_)
    return;
  std::string encoded;
  if (!encoder_->encode(utf8, encoded, Unencodable::kFail)) {
    throw IoFailure(name_, "commitBuffer", "invalid argument", "invalid character", EILSEQ);
  }
  if (buffering_ == Buffering::kNone) {
    writeBytes(encoded);
    return;
  }
  if (buffer_.size() + encoded.size() > kBufferCapacity)
    flushLocked();
  if (encoded.size() >= kBufferCapacity) {
    writeBytes(encoded);
    return;
  }
  buffer_ += encoded;
  // The line feed is looked for in the text, not in its bytes: in UTF-16 a
  // byte 0A can belong to any character.
  const bool lineEnded = buffering_ == Buffering::kLine && utf8.find('\n') != std::string::npos;
  if (lineEnded || buffer_.size() == kBufferCapacity)
    flushLocked();
}

void Handle::flush() {
  std::lock_guard lock(mutex_);
  flushLocked();
}

void Handle::flushAndClose() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  flushLocked();
}

void Handle::writeWhole(std::string_view utf8) {
  std::lock_guard lock(mutex_);
  if (closed_)
    return;
  std::string encoded;
  encoder_->encode(utf8, encoded, Unencodable::kDrop);
  buffer_ += encoded;
  flushLocked();
}

void Handle::flushLocked() {
  if (buffer_.empty())
    return;
  std::string bytes;
  bytes.swap(buffer_);
  buffer_.reserve(kBufferCapacity);
  writeBytes(bytes);
}

void Handle::writeBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      throw systemIoFailure(name_, "commitBuffer", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

namespace {

std::unique_ptr<Encoder> localeEncoder() {
  return encoderFor(nl_langinfo(CODESET));
}

}  // namespace

Buffering outputBufferingFor(int fd) {
  return ::isatty(fd) ? Buffering::kLine : Buffering::kBlock;
}

Handle& standardOutput() {
  static Handle handle(STDOUT_FILENO, "<stdout>", outputBufferingFor(STDOUT_FILENO),
                       localeEncoder());
  return handle;
}

Handle& standardError() {
  static Handle handle(STDERR_FILENO, "<stderr>", Buffering::kNone, localeEncoder());
  return handle;
}

void writeText(std::string_view utf8) {
  standardOutput().write(utf8);
}

void writeLine(std::string_view utf8) {
  std::string line;
  line.reserve(utf8.size() + 1);
  line.append(utf8).push_back('\n');
  standardOutput().write(line);
}

}  // namespace rt
