// The built program, run as its users meet it: under various locales, on a
// pipe, on a terminal, with failing output and with interrupts.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/text/number_text.hpp"
#include "src/Main.hpp"
#include "tests/support/pipe.hpp"

namespace rt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Environment = std::vector<std::string>;

constexpr int kClosedOutput = -1;
constexpr std::string_view kUnencodableReport =
    "areas: <stdout>: commitBuffer: invalid argument (invalid character)\n";
constexpr std::string_view kUtf8Label = "\xC3\x81rea sequencial: ";

// The variables of the child: those given, and the sanitizers' options.
std::vector<std::string> childEnvironment(const Environment& given) {
  std::vector<std::string> all = given;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      all.push_back(std::string(name) + "=" + value);
  }
  return all;
}

// Whether a child's SIGINT starts with its default action or as the test
// process has it.
enum class Interrupts { kDefault, kInherited };

// The program running in a child process, its standard error in a pipe.
// Signals start unblocked and, SIGINT as asked, with their default actions,
// whatever the test process does with them.
class Child {
 public:
  Child(const Environment& environment, int outputFd, Interrupts interrupts = Interrupts::kDefault)
      : started_(Clock::now()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd == kClosedOutput) {
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&actions, errors_.writeEnd(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults = none;
    sigaddset(&defaults, SIGPIPE);
    if (interrupts == Interrupts::kDefault)
      sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> variables = childEnvironment(environment);
    std::vector<char*> envp;
    for (auto& variable : variables)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = AREAS_BINARY;
    char* argv[] = {path.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv, envp.data()) != 0)
      pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    errors_.closeWriteEnd();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  void interrupt() const { ::kill(pid_, SIGINT); }

  // The wait status once the child has ended, if it ends within timeout.
  std::optional<int> waitWithin(Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        ended_ = Clock::now();
      } else if (Clock::now() >= deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    return status_;
  }
  int wait() { return waitWithin(60s).value_or(-1); }

  Clock::duration runTime() const { return ended_ - started_; }
  std::string errors() { return errors_.takeAvailable(); }

  // Waits until the program has set itself up to take interrupts, which it
  // shows by blocking SIGINT in its main thread.
  bool awaitInterruptHandling() const {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (blockedSignals() & (1ull << (SIGINT - 1)))
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // Waits until the main thread has spent cpu of processor time, which the
  // start-up alone never takes: the program is then computing.
  bool awaitMainThreadTime(Clock::duration cpu) const {
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (mainThreadTime() >= cpu)
        return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

 private:
  // User time of the main thread, from the 14th field of its stat line.
  Clock::duration mainThreadTime() const {
    const std::string pid = std::to_string(pid_);
    std::ifstream stat("/proc/" + pid + "/task/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto afterName = line.rfind(')');
    if (afterName == std::string::npos)
      return Clock::duration::zero();
    std::istringstream fields(line.substr(afterName + 2));
    std::string field;
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    long long ticks = 0;
    fields >> ticks;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK))));
  }

  unsigned long long blockedSignals() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigBlk:", 0) == 0)
        return std::stoull(line.substr(7), nullptr, 16);
    }
    return 0;
  }

  testing::Pipe errors_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  Clock::time_point started_;
  Clock::time_point ended_;
};

bool exitedWith(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

bool killedByInterrupt(std::optional<int> status) {
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT;
}

// What each read of fd gave until its end (or, on a terminal, until EIO).
std::vector<std::string> chunksOf(int fd) {
  std::vector<std::string> chunks;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return chunks;
    chunks.emplace_back(buffer.data(), static_cast<std::size_t>(count));
  }
}

std::vector<std::string> chunksOf(const testing::Pipe& pipe) {
  return chunksOf(pipe.readEnd());
}

std::string joined(const std::vector<std::string>& chunks) {
  std::string all;
  for (const auto& chunk : chunks)
    all += chunk;
  return all;
}

// Locales made for the tests in a folder of their own; the machine's own
// locales are left alone.
class MadeLocales {
 public:
  MadeLocales() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "areas-locales-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      folder_ = pattern;
  }
  ~MadeLocales() {
    std::error_code ignored;
    if (!folder_.empty())
      std::filesystem::remove_all(folder_, ignored);
  }

  // Makes locale name from a source locale and a character map; the variable
  // that points the program at it.
  std::string make(const std::string& source, const std::string& charmap, const std::string& name) {
    const std::string command = "localedef -f " + charmap + " -i " + source + " " +
                                (folder_ / name).string() + " >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(command.c_str());  // warnings give 1
    made_ = made_ && std::filesystem::exists(folder_ / name);
    return "LOCPATH=" + folder_.string();
  }
  bool allMade() const { return !folder_.empty() && made_; }

 private:
  std::filesystem::path folder_;
  bool made_ = true;
};

struct LocaleCase {
  const char* what;
  Environment environment;
  std::string_view letterA;  // how Á leaves the program; empty where it cannot
};

TEST(ProgramOutput, IsInTheLocalesCharacterSetOrFailsAtTheFirstLabel) {
  MadeLocales locales;
  const std::string latin1 = locales.make("en_US", "ISO-8859-1", "en_US.ISO-8859-1");
  const std::string latin9 = locales.make("en_US", "ISO-8859-15", "en_US.ISO-8859-15");
  const std::string koi8 = locales.make("ru_RU", "KOI8-R", "ru_RU.KOI8-R");
  ASSERT_TRUE(locales.allMade()) << "localedef could not make the test locales";

  const LocaleCase cases[] = {
      {"UTF-8", {"LC_ALL=C.UTF-8"}, "\xC3\x81"},
      {"Latin-1, built in", {"LC_ALL=en_US.ISO-8859-1", latin1}, "\xC1"},
      {"Latin-9, through iconv", {"LANG=en_US.ISO-8859-15", latin9}, "\xC1"},
      {"the C locale", {"LC_ALL=C"}, ""},
      {"POSIX", {"LC_ALL=POSIX"}, ""},
      {"no locale set", {}, ""},
      {"an unknown locale", {"LC_ALL=xx_XX.NOSUCHSET"}, ""},
      {"KOI8-R, without the letter", {"LC_CTYPE=ru_RU.KOI8-R", koi8}, ""},
  };
  std::optional<Clock::duration> computing;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::Pipe output;
    Child child(c.environment, output.writeEnd());
    ASSERT_TRUE(child.started());
    output.closeWriteEnd();
    const std::vector<std::string> chunks = chunksOf(output);
    const std::optional<int> status = child.wait();
    if (c.letterA.empty()) {
      EXPECT_EQ(joined(chunks), "");
      EXPECT_EQ(child.errors(), kUnencodableReport);
      EXPECT_TRUE(exitedWith(status, 1));
      // It ends before the computation would have begun.
      ASSERT_TRUE(computing);
      EXPECT_LT(child.runTime(), *computing / 2);
      continue;
    }
    EXPECT_TRUE(exitedWith(status, 0));
    EXPECT_EQ(child.errors(), "");
    if (!computing)
      computing = child.runTime();
    // Block-buffered on a pipe: all the lines leave together, at exit.
    ASSERT_EQ(chunks.size(), 1u);
    const std::string& out = chunks.front();
    EXPECT_EQ(out.rfind(std::string(c.letterA) + "rea sequencial: ", 0), 0u) << out;
    EXPECT_EQ(out.back(), '\n');
    for (std::size_t line = 0; line < out.size(); line = out.find('\n', line) + 1) {
      EXPECT_EQ(out.compare(line, c.letterA.size() + 4, std::string(c.letterA) + "rea "), 0)
          << out.substr(line);
    }
  }
}

TEST(ProgramOutput, OnATerminalEachLineLeavesWhenItsLineFeedIsWritten) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  ::fcntl(controller, F_SETFD, FD_CLOEXEC);
  ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
  termios raw;  // the bytes pass as the program writes them, line feeds included
  ::tcgetattr(terminal, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(terminal, TCSANOW, &raw);

  Child child({"LC_ALL=C.UTF-8"}, terminal);
  ASSERT_TRUE(child.started());
  ::close(terminal);
  const std::vector<std::string> chunks = chunksOf(controller);
  ::close(controller);

  EXPECT_TRUE(exitedWith(child.wait(), 0));
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(chunks.front().rfind(kUtf8Label, 0), 0u) << chunks.front();
  for (const auto& chunk : chunks) {
    EXPECT_EQ(chunk.find('\n'), chunk.size() - 1) << "not one whole line: " << chunk;
  }
}

// The two chunked ways share one split and one order of additions, so the
// total computed here, chunk by chunk in one thread, is what both must print.
TEST(ProgramOutput, IsTheThreeLinesInOrder) {
  const areas::ChunkSplit split = areas::chunkSplit(areas::trigo, 0.0, 3456.0, 10'000'000, 2);
  const double chunked = (0.0 + areas::chunkArea(split, 0)) + areas::chunkArea(split, 1);
  const std::string expected = std::string(kUtf8Label) +
                               numberText(areas::area(areas::trigo, 0.0, 3456.0, 10'000'000)) +
                               "\n" + "\xC3\x81rea concorrente: " + numberText(chunked) + "\n" +
                               "\xC3\x81rea paralela: " + numberText(chunked) + "\n";
  testing::Pipe output;
  Child child({"LC_ALL=C.UTF-8"}, output.writeEnd());
  ASSERT_TRUE(child.started());
  output.closeWriteEnd();
  EXPECT_EQ(joined(chunksOf(output)), expected);
  EXPECT_TRUE(exitedWith(child.wait(), 0));
}

TEST(ProgramOutput, AReaderThatClosesEarlyEndsItQuietly) {
  testing::Pipe output;
  Child child({"LC_ALL=C.UTF-8"}, output.writeEnd());
  ASSERT_TRUE(child.started());
  output.closeReadEnd();
  output.closeWriteEnd();
  EXPECT_TRUE(exitedWith(child.wait(), 0));
  EXPECT_EQ(child.errors(), "");
}

TEST(ProgramOutput, AFailedWriteAtExitIsReported) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::pair<int, std::string_view> cases[] = {
      {full, "areas: <stdout>: commitBuffer: resource exhausted (No space left on device)\n"},
      {kClosedOutput, "areas: <stdout>: commitBuffer: invalid argument (Bad file descriptor)\n"},
  };
  for (const auto& [fd, report] : cases) {
    Child child({"LC_ALL=C.UTF-8"}, fd);
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(exitedWith(child.wait(), 1)) << report;
    EXPECT_EQ(child.errors(), report);
  }
  ::close(full);
}

// Sends an interrupt to a child once it is well inside the computation of the
// sequential line: that takes some 250 ms of the main thread's time, start-up
// only a few, even on a loaded machine or under a sanitizer.
void interruptWhileComputing(Child& child) {
  ASSERT_TRUE(child.awaitInterruptHandling());
  ASSERT_TRUE(child.awaitMainThreadTime(100ms));
  child.interrupt();
}

TEST(ProgramInterrupt, FlushesTheLabelAloneAndEndsByTheSignal) {
  testing::Pipe output;
  Child child({"LC_ALL=C.UTF-8"}, output.writeEnd());
  ASSERT_TRUE(child.started());
  output.closeWriteEnd();
  interruptWhileComputing(child);
  EXPECT_EQ(joined(chunksOf(output)), kUtf8Label);
  EXPECT_TRUE(killedByInterrupt(child.wait()));
  EXPECT_EQ(child.errors(), "");
}

TEST(ProgramInterrupt, StaysIgnoredWhereItsParentIgnoresIt) {
  testing::Pipe output;
  const auto previous = std::signal(SIGINT, SIG_IGN);
  Child child({"LC_ALL=C.UTF-8"}, output.writeEnd(), Interrupts::kInherited);
  std::signal(SIGINT, previous);
  ASSERT_TRUE(child.started());
  output.closeWriteEnd();
  std::this_thread::sleep_for(50ms);
  child.interrupt();
  const std::string out = joined(chunksOf(output));
  EXPECT_TRUE(exitedWith(child.wait(), 0));
  EXPECT_EQ(out.rfind(kUtf8Label, 0), 0u) << out;
  EXPECT_EQ(out.back(), '\n');
}

TEST(ProgramInterrupt, ASecondOneEndsItWhileTheFlushIsBlocked) {
  testing::Pipe output;  // full, and nobody reads it
  output.fill();
  Child child({"LC_ALL=C.UTF-8"}, output.writeEnd());
  ASSERT_TRUE(child.started());
  interruptWhileComputing(child);
  EXPECT_FALSE(child.waitWithin(500ms)) << "the flush did not wait for the full pipe";
  child.interrupt();
  EXPECT_TRUE(killedByInterrupt(child.waitWithin(1s)));
}

}  // namespace
}  // namespace rt
