#pragma once
// Failures that leave the program's code, and how they are reported.

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// A failed operation on a standard handle. Its text names the handle, the
// operation, the kind of failure and the detail:
// "<stdout>: commitBuffer: invalid argument (invalid character)".
class IoFailure : public std::runtime_error {
 public:
  IoFailure(std::string_view handle, std::string_view operation, std::string_view kind,
            std::string_view detail, int error = 0);

  // The errno value behind the failure, or 0 when the system reported none.
  int error() const noexcept { return error_; }
  bool isBrokenPipe() const noexcept;

 private:
  int error_;
};

// An IoFailure for a failed system call on a handle, described from errno.
IoFailure systemIoFailure(std::string_view handle, std::string_view operation, int error);

// The program's name in reports: its invocation name after the last '/'.
void setProgramName(std::string_view invocationName);
const std::string& programName() noexcept;

// Writes "name: text" and a line feed to standard error in one write.
// Characters that standard error's character set cannot represent are dropped.
void reportFailure(std::string_view text) noexcept;

// The text of the failure being handled; call it in a catch block only.
std::string currentFailureText();

// Ends a started thread silently: the thread's handler swallows it unreported.
class ThreadKilled : public std::exception {
 public:
  const char* what() const noexcept override { return "thread killed"; }
};

// Runs the body of a started thread. A failure that escapes it is reported as
// one from the program's main would be and ends that thread alone; the
// process goes on. A ThreadKilled ends it without a report.
void runStartedBody(const std::function<void()>& body) noexcept;

}  // namespace rt
