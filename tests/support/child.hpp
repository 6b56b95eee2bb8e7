#pragma once
// Running a program in a child process, as its users do.

#include <sys/resource.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace test {

inline constexpr int kClosedOutput = -1;

struct Limit {
  decltype(RLIMIT_AS) resource;
  rlim_t value;
};

// Signals start unblocked and with their default actions, whatever the test
// process does with them.
struct Command {
  std::string path;
  std::string name = "areas";  // the invocation name
  std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
  std::optional<int> output = {};  // a descriptor or kClosedOutput; else it is caught
  std::vector<Limit> limits = {};
  bool ignoresInterrupts = false;
};

// The texts have one element for each write of the child's.
struct Outcome {
  std::vector<std::string> output;
  std::vector<std::string> errors;
  std::string end;  // as exited() or killedBy() gives it

  bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

std::string exited(int status);
std::string killedBy(int signal);

// Runs a command, which must write little, to its end.
Outcome run(const Command& command);

}  // namespace test
