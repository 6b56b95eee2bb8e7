#include "runtime/text/report.hpp"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "runtime/text/codec.hpp"
#include "runtime/text/io_failure.hpp"
#include "runtime/text/output.hpp"

namespace rt {
namespace {

// In the locale's character set, as the user typed it.
const char* programName() {
  return *program_invocation_short_name != '\0' ? program_invocation_short_name : "areas";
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

}  // namespace

void reportCurrentFailure() noexcept {
  try {
    const std::string name = toUtf8(localeCharsetName(), programName());
    standardError().write(name + ": " + currentFailureText() + "\n");
  } catch (const std::bad_alloc&) {
    reportOutOfMemory();
  } catch (const IoFailure&) {
    // Nothing is left to report a failed report to.
  }
}

void reportOutOfMemory() noexcept {
  std::fprintf(stderr, "%s: out of memory\n", programName());
}

}  // namespace rt
