/*
 * Runs the built program through a shell and checks that it exits with 0 and that its output
 * begins with the sequential label and the area this test computes in its own process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "runtime/number_text.hpp"
#include "src/Main.hpp"

namespace {

struct ProgramRun {
  std::string out;
  int status = -1;
};

ProgramRun runAreas(const std::string& environment) {
  ProgramRun run;
  // env -i empties the environment, so the locale comes from the given settings alone.
  const std::string command = "env -i " + environment + " " AREAS_BINARY;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return run;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    run.out.append(chunk, got);
  }
  run.status = ::pclose(pipe);
  return run;
}

TEST(SequentialLine, ProgramWritesTheLabelAndTheExactAreaUnderUtf8) {
  const ProgramRun run = runAreas("LC_ALL=C.UTF-8");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  const std::string expected = "\xC3\x81rea sequencial: " +
                               rt::numberText(areas::area(areas::trigo, 0.0, 3456.0, 10'000'000)) +
                               "\n";
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
}

}  // namespace
