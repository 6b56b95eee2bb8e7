// The built program as its users meet it: under various locales, on a pipe and
// on a terminal, with failing output, interrupts and scarce resources.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child.hpp"
#include "tests/support/locales.hpp"
#include "tests/support/pipe.hpp"
#include "tests/support/terminal.hpp"

namespace test {
namespace {

using Environment = std::vector<std::string>;

// The texts of the three values that the benchmark's bare loop computes: it
// shares no code with the program, and follows this machine's C math library.
std::array<std::string, 3> referenceNumbers() {
  std::istringstream values(joined(run({.path = REFERENCE_PATH}).output));
  std::array<std::string, 3> numbers;
  for (std::string& number : numbers) {
    double value = 0.0;
    EXPECT_TRUE(values >> value);
    std::array<char, 32> text;
    number.assign(text.begin(), std::to_chars(text.begin(), text.end(), value).ptr);
  }
  return numbers;
}

// Line 1, 2 or 3, in a character set that writes Á as letterA.
std::string line(int way, const std::string& letterA = "Á") {
  static const std::array numbers = referenceNumbers();
  constexpr std::array kLabels = {"rea sequencial: ", "rea concorrente: ", "rea paralela: "};
  return letterA + kLabels.at(way - 1) + numbers.at(way - 1) + "\n";
}

// Off a terminal the three lines leave in one write.
Outcome success(const std::string& letterA = "Á") {
  return {{line(1, letterA) + line(2, letterA) + line(3, letterA)}, {}, exited(0)};
}

Outcome unencodable(const std::string& name) {
  return {
      {}, {name + ": <stdout>: commitBuffer: invalid argument (invalid character)\n"}, exited(1)};
}

// The program with the signals that support/signalled.cpp describes.
Command signalled(Environment signals, const char* locale = "LC_ALL=C.UTF-8") {
  signals.push_back(locale);
  return {.path = SIGNALLED_PATH, .environment = signals};
}

TEST(Program, WritesTheThreeLinesBitForBit) {
  EXPECT_EQ(run({.path = AREAS_PATH}), success());
}

TEST(Program, WritesAndReportsInTheLocalesCharacterSet) {
  const Locales locales;
  const Environment latin1 = locales.make("LC_ALL", "en_US", "ISO-8859-1");
  const Environment latin9 = locales.make("LANG", "en_US", "ISO-8859-15");
  const Environment koi8 = locales.make("LC_CTYPE", "ru_RU", "KOI8-R");
  const std::string russianName = "\xD0\xCC\xCF\xDD\xC1\xC4\xD8";  // площадь in KOI8-R
  const auto closedOutput = [](const std::string& name) {
    return Outcome{{},
                   {name + ": <stdout>: commitBuffer: invalid argument (Bad file descriptor)\n"},
                   exited(1)};
  };
  const struct {
    const char* what;
    Environment environment;
    std::string name;
    Outcome expected;
    std::optional<int> output = {};
  } cases[] = {
      {"Latin-1, built in", latin1, "areas", success("\xC1")},
      {"Latin-9, through iconv", latin9, "areas", success("\xC1")},
      {"the C locale", {"LC_ALL=C"}, "areas", unencodable("areas")},
      {"POSIX", {"LC_ALL=POSIX"}, "/opt/bin/integral", unencodable("integral")},
      {"no locale set", {}, "", unencodable("areas")},
      {"an unknown locale", {"LC_ALL=xx_XX.NOSUCHSET"}, "areas", unencodable("areas")},
      {"KOI8-R, which has no Á", koi8, russianName, unencodable(russianName)},
      {"a name outside ASCII", {"LC_ALL=C"}, "áreas", unencodable("reas")},
      {"a name in Latin-1", latin1, "\xE1reas", closedOutput("\xE1reas"), kClosedOutput},
      {"a name in UTF-8", {"LC_ALL=C.UTF-8"}, "á\xFFreas", closedOutput("áreas"), kClosedOutput},
  };
  for (const auto& c : cases) {
    const Command command{
        .path = AREAS_PATH, .name = c.name, .environment = c.environment, .output = c.output};
    EXPECT_EQ(run(command), c.expected) << c.what;
  }
}

TEST(Program, ComputesNothingAfterAnUnencodableLabel) {
  EXPECT_EQ(run(signalled({"SIGNAL_IN_WAY=1"}, "LC_ALL=C")), unencodable("areas"));
}

// SIGKILL shows what had left by then, with no flush.
TEST(Program, OnATerminalEachLineLeavesWithItsLineFeed) {
  Terminal terminal;
  Command command = signalled({"SIGNAL_IN_WAY=3", "SIGNAL=" + std::to_string(SIGKILL)});
  command.output = terminal.device();
  EXPECT_EQ(run(command).end, killedBy(SIGKILL));
  EXPECT_EQ(terminal.closeAndRead(), line(1) + line(2));
}

TEST(Program, EndsQuietlyWhenItsReaderHasGone) {
  Pipe pipe;
  pipe.closeReadEnd();
  EXPECT_EQ(run({.path = AREAS_PATH, .output = pipe.writeEnd()}), (Outcome{{}, {}, exited(0)}));
}

TEST(Program, ReportsAFullDisk) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  const char* report =
      "areas: <stdout>: commitBuffer: resource exhausted (No space left on device)\n";
  EXPECT_EQ(run({.path = AREAS_PATH, .output = full}), (Outcome{{}, {report}, exited(1)}));
  ::close(full);
}

// Each time the main thread goes on to its return, and must not overtake.
TEST(Program, AnInterruptFlushesWhatIsWrittenAndEndsItByTheSignal) {
  const std::pair<const char*, std::string> cases[] = {
      {"SIGNAL_IN_WAY=1", "Área sequencial: "},
      {"SIGNAL_IN_WAY=2", line(1)},
      {"SIGNAL_IN_WAY=3", line(1) + line(2) + "Área paralela: "},
  };
  for (const auto& [when, output] : cases)
    EXPECT_EQ(run(signalled({when})), (Outcome{{output}, {}, killedBy(SIGINT)})) << when;
}

TEST(Program, OnlyASecondInterruptCutsAFlushShort) {
  const Outcome cutShort{{}, {}, killedBy(SIGINT)};
  EXPECT_EQ(run(signalled({"SIGNAL_IN_WAY=1", "INTERRUPTS_AT_WRITE=1"})), cutShort);
  EXPECT_EQ(run(signalled({"INTERRUPTS_AT_WRITE=1"})), success());
  EXPECT_EQ(run(signalled({"INTERRUPTS_AT_WRITE=2"})), cutShort);
}

TEST(Program, AnInterruptThatItsParentIgnoresStaysIgnored) {
  Command command = signalled({"SIGNAL_IN_WAY=1"});
  command.ignoresInterrupts = true;
  EXPECT_EQ(run(command), success());
}

// The stack limit is the size of every thread's stack, so it sets how many fit.
TEST(Program, MakesDoWithOneThreadAndReportsWhenThereIsNone) {
  if (SANITIZED)
    GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
  const auto runWithStacksOf = [](rlim_t mebibytes) {
    return run(
        {.path = AREAS_PATH, .limits = {{RLIMIT_AS, 48 << 20}, {RLIMIT_STACK, mebibytes << 20}}});
  };
  EXPECT_EQ(runWithStacksOf(8), success());
  EXPECT_EQ(runWithStacksOf(32), success());
  EXPECT_EQ(runWithStacksOf(64),
            (Outcome{{line(1)}, {"areas: no thread is left to run queued work\n"}, exited(1)}));
}

}  // namespace
}  // namespace test
