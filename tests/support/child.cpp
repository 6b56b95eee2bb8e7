/*
 * Forks a child that becomes the program, then reports what it wrote and how it ended. The pipes
 * and environment are made before the fork, and the parent reads only once the child has ended.
 * Output must therefore fit in the pipes, whose writes fail when full.
 */
#include "tests/support/child.hpp"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "tests/support/pipe.hpp"

namespace test {
namespace {

// Exits with 126 if a limit is refused and 127 if the exec fails.
[[noreturn]] void become(const Command& command, int output, int errors,
                         const char* const* environment) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a child that hangs goes with its timed-out test
  // The pipe ends close on exec, but the copies dup2 makes stay open.
  if (output == kClosedOutput)
    ::close(STDOUT_FILENO);
  else
    ::dup2(output, STDOUT_FILENO);
  ::dup2(errors, STDERR_FILENO);

  // Blocked and ignored signals outlast an exec, so both are reset here.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGINT, command.ignoresInterrupts ? SIG_IGN : SIG_DFL);

  for (const auto& [resource, value] : command.limits) {
    const rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0)
      ::_exit(126);
  }
  ::execle(command.path.c_str(), command.name.c_str(), nullptr, environment);
  ::_exit(127);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "output " << testing::PrintToString(outcome.output) << ", errors "
             << testing::PrintToString(outcome.errors) << ", " << outcome.end;
}

std::string exited(int status) {
  return "exited with " + std::to_string(status);
}

std::string killedBy(int signal) {
  return "killed by signal " + std::to_string(signal);
}

Outcome run(const Command& command) {
  std::vector<const char*> environment;
  for (const std::string& variable : command.environment)
    environment.push_back(variable.c_str());
  environment.push_back(nullptr);

  Pipe output;
  Pipe errors;
  const pid_t child = ::fork();
  if (child == 0) {
    become(command, command.output.value_or(output.writeEnd()), errors.writeEnd(),
           environment.data());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child)
    throw std::runtime_error("could not run " + command.path);
  // The parent still holds the write ends, so reading stops at an empty non-blocking pipe, not at
  // end of file.
  return {output.takeWrites(), errors.takeWrites(),
          WIFEXITED(status) ? exited(WEXITSTATUS(status)) : killedBy(WTERMSIG(status))};
}

}  // namespace test
