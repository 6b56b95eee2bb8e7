#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/number_text.hpp"
#include "src/Main.hpp"

namespace {

// Standard output and exit status of the program under a UTF-8 locale.
std::string runProgram(int& status) {
  std::string out;
  FILE* pipe = ::popen("env -i LC_ALL=C.UTF-8 " AREAS_BINARY, "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  status = ::pclose(pipe);
  return out;
}

// The two chunked ways share one split and one order of additions, so the
// total computed here, chunk by chunk in one thread, is what both must print.
TEST(ResultLines, ProgramWritesTheThreeLinesInOrder) {
  const areas::ChunkSplit split = areas::chunkSplit(areas::trigo, 0.0, 3456.0, 10'000'000, 2);
  const double chunked = (0.0 + areas::chunkArea(split, 0)) + areas::chunkArea(split, 1);
  const std::string expected = "\xC3\x81rea sequencial: " +
                               rt::numberText(areas::area(areas::trigo, 0.0, 3456.0, 10'000'000)) +
                               "\n" + "\xC3\x81rea concorrente: " + rt::numberText(chunked) + "\n" +
                               "\xC3\x81rea paralela: " + rt::numberText(chunked) + "\n";
  int status = -1;
  EXPECT_EQ(runProgram(status), expected);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
