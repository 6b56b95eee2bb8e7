/*
 * Builds the message of a failed write from an errno value, joining a broad kind with a detail.
 * The number itself is kept as well, so a broken pipe can be told apart without reading the text.
 */
#include "runtime/text/io_failure.hpp"

#include <cerrno>
#include <cstring>
#include <string>

namespace rt {
namespace {

const char* kindOf(int error) {
  switch (error) {
    case EPIPE:
      return "resource vanished";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "resource exhausted";
    case EBADF:
    case EILSEQ:
    case EINVAL:
      return "invalid argument";
    case EIO:
      return "hardware fault";
    case EACCES:
    case EPERM:
      return "permission denied";
    default:
      return "failed";
  }
}

const char* detailOf(int error) {
  // EILSEQ comes from the encoding step, not a system call, so it has its own words.
  return error == EILSEQ ? "invalid character" : std::strerror(error);
}

}  // namespace

IoFailure::IoFailure(std::string_view handle, int error)
    : std::runtime_error(std::string(handle) + ": commitBuffer: " + kindOf(error) + " (" +
                         detailOf(error) + ")"),
      error_(error) {}

bool IoFailure::isBrokenPipe() const noexcept {
  return error_ == EPIPE;
}

}  // namespace rt
