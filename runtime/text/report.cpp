#include "runtime/text/report.hpp"

#include <cerrno>
#include <cstring>

#include "runtime/text/output.hpp"

namespace rt {
namespace {

std::string& programNameStorage() {
  static std::string name = "areas";
  return name;
}

std::string ioFailureText(std::string_view handle, std::string_view operation,
                          std::string_view kind, std::string_view detail) {
  std::string text;
  text.append(handle).append(": ").append(operation).append(": ").append(kind);
  if (!detail.empty())
    text.append(" (").append(detail).append(")");
  return text;
}

std::string_view kindOf(int error) {
  switch (error) {
    case EPIPE:
      return "resource vanished";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "resource exhausted";
    case EBADF:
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

}  // namespace

IoFailure::IoFailure(std::string_view handle, std::string_view operation, std::string_view kind,
                     std::string_view detail, int error)
    : std::runtime_error(ioFailureText(handle, operation, kind, detail)), error_(error) {}

bool IoFailure::isBrokenPipe() const noexcept {
  return error_ == EPIPE;
}

IoFailure systemIoFailure(std::string_view handle, std::string_view operation, int error) {
  return IoFailure(handle, operation, kindOf(error), std::strerror(error), error);
}

void setProgramName(std::string_view invocationName) {
  const auto slash = invocationName.rfind('/');
  if (slash != std::string_view::npos)
    invocationName.remove_prefix(slash + 1);
  if (!invocationName.empty())
    programNameStorage() = std::string(invocationName);
}

const std::string& programName() noexcept {
  return programNameStorage();
}

void reportFailure(std::string_view text) noexcept {
  try {
    std::string line = programName();
    line.append(": ").append(text).append("\n");
    writeReport(standardError(), line);
  } catch (...) {
    // Nothing is left to report a failed report to.
  }
}

std::string currentFailureText() {
  try {
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown failure";
  }
}

void runStartedBody(const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (const ThreadKilled&) {
    // The silent end that was asked for.
  } catch (...) {
    try {
      reportFailure(currentFailureText());
    } catch (...) {
      // Too short of memory even for the text: the thread ends unreported.
    }
  }
}

}  // namespace rt
