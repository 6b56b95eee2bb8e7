/*
 * Each test hands runProcess a small program inside a death-test child and checks the exit status
 * together with everything the child wrote. Because expectEnd joins the two standard streams, the
 * expected text also fixes the order in which output and reports leave.
 */
#include "runtime/process.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "runtime/scheduler/cell.hpp"
#include "runtime/scheduler/threads.hpp"
#include "runtime/text/output.hpp"
#include "tests/support/pipe.hpp"

namespace rt {
namespace {

// Runs program as a process of its own under the C locale, with its standard
// output joined to its standard error.
void expectEnd(Program program, int status, const char* written) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("LC_ALL", "C", 1);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        runProcess(program);
      },
      testing::ExitedWithCode(status), testing::Eq(written));
}

TEST(Process, AFailureFlushesStandardOutputAndIsThenReported) {
  const auto program = [] {
    writeText("so far|");
    throw std::runtime_error("Área: café closed");
  };
  // The C locale's set is ASCII, so Á and é vanish from the report.
  expectEnd(program, 1, "so far|areas-tests: rea: caf closed\n");
}

TEST(Process, ABrokenPipeThatEscapesTheProgramEndsItQuietly) {
  const auto program = [] {
    test::Pipe pipe;
    pipe.closeReadEnd();
    ::dup2(pipe.writeEnd(), STDOUT_FILENO);
    // The text fills the whole buffer, so the broken pipe has to show inside the program; if
    // writeText returned, abort would spoil the expected status 0.
    writeText(std::string(kBufferCapacity, 'x'));
    std::abort();
  };
  expectEnd(program, 0, "");
}

TEST(Process, AWaitThatCanNeverReturnEndsIt) {
  const auto program = [] {
    const Cell<int> cell = startThread([]() -> int { throw std::runtime_error("act failed"); });
    static_cast<void>(cell.read());
  };
  expectEnd(program, 1,
            "areas-tests: act failed\nareas-tests: wait on a cell that can never be filled\n");
}

TEST(Process, TheProgramsReturnDiscardsThreadsThatStillRun) {
  const auto program = [] {
    // This thread never returns by itself, so the process can end only if it does not wait for it.
    startThread(::pause);
    writeLine("done");
  };
  expectEnd(program, 0, "done\n");
}

}  // namespace
}  // namespace rt
