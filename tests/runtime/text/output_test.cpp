#include "runtime/text/output.hpp"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "runtime/text/report.hpp"
#include "tests/support/pipe.hpp"

namespace rt {
namespace {

constexpr std::string_view kLabel = "\xC3\x81rea: ";  // "Área: "

// A handle writing into a pipe, and what has left it so far.
class HandleOnPipe : public ::testing::Test {
 protected:
  Handle& open(Buffering buffering, std::string_view charset = "UTF-8") {
    handle_ =
        std::make_unique<Handle>(pipe_.writeEnd(), "<stdout>", buffering, encoderFor(charset));
    return *handle_;
  }
  std::string left() { return pipe_.takeAvailable(); }

  testing::Pipe pipe_;
  std::unique_ptr<Handle> handle_;
};

TEST_F(HandleOnPipe, BlockBufferingHoldsLinesUntilAFlush) {
  Handle& out = open(Buffering::kBlock);
  out.write(kLabel);
  out.write("1.0\n");
  out.write("next\n");
  EXPECT_EQ(left(), "");
  out.flush();
  EXPECT_EQ(left(), std::string(kLabel) + "1.0\nnext\n");
}

TEST_F(HandleOnPipe, AFullBlockBufferLeavesAtOnce) {
  Handle& out = open(Buffering::kBlock);
  out.write(std::string(kBufferCapacity - 1, 'a'));
  EXPECT_EQ(left().size(), 0u);
  out.write("b");
  EXPECT_EQ(left(), std::string(kBufferCapacity - 1, 'a') + "b");
  out.write("c");
  EXPECT_EQ(left(), "");
  // A text that does not fit pushes out what is buffered, then leaves whole.
  out.write(std::string(kBufferCapacity, 'd'));
  EXPECT_EQ(left(), "c" + std::string(kBufferCapacity, 'd'));
}

TEST_F(HandleOnPipe, LineBufferingSendsEachLineWhenItsLineFeedIsWritten) {
  Handle& out = open(Buffering::kLine);
  out.write(kLabel);
  EXPECT_EQ(left(), "");
  out.write("1.0\n");
  EXPECT_EQ(left(), std::string(kLabel) + "1.0\n");
  out.write("2.0");
  EXPECT_EQ(left(), "");
  out.flush();
  EXPECT_EQ(left(), "2.0");
}

TEST_F(HandleOnPipe, LineFeedsAreFoundInTheTextNotInItsBytes) {
  Handle& out = open(Buffering::kLine, "UTF-16BE");
  out.write("\xC4\x8A");  // U+010A, whose bytes are 01 0A
  EXPECT_EQ(left(), "");
  out.write("\n");
  EXPECT_EQ(left(), std::string("\x01\x0A\x00\x0A", 4));
}

TEST_F(HandleOnPipe, AnUnencodableCharacterFailsTheWriteAndKeepsNothingOfIt) {
  for (const Buffering buffering : {Buffering::kNone, Buffering::kLine, Buffering::kBlock}) {
    Handle& out = open(buffering, "ANSI_X3.4-1968");
    out.write("ok ");
    try {
      out.write(std::string(kLabel) + "1.0\n");
      ADD_FAILURE() << "the write of an unencodable character succeeded";
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), "<stdout>: commitBuffer: invalid argument (invalid character)");
      EXPECT_FALSE(failure.isBrokenPipe());
    }
    out.flush();
    EXPECT_EQ(left(), "ok ");
  }
}

TEST_F(HandleOnPipe, AWholeWriteDropsWhatItCannotEncodeAndLeavesWithTheBuffer) {
  Handle& out = open(Buffering::kBlock, "ANSI_X3.4-1968");
  out.write("partial ");
  out.writeWhole("areas: \xC3\x81rea\n");
  EXPECT_EQ(left(), "partial areas: rea\n");
}

TEST_F(HandleOnPipe, AClosedHandleWritesNothingMore) {
  Handle& out = open(Buffering::kBlock);
  out.write("before");
  out.flushAndClose();
  out.write("after\n");
  out.writeWhole("report\n");
  out.flush();
  EXPECT_EQ(left(), "before");
}

struct WriteFailureCase {
  const char* what;
  bool brokenPipe;
};

TEST(HandleWriteFailures, NameTheHandleAndTheSystemError) {
  std::signal(SIGPIPE, SIG_IGN);
  testing::Pipe closed;
  closed.closeReadEnd();
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::pair<int, WriteFailureCase> cases[] = {
      {closed.writeEnd(), {"<stdout>: commitBuffer: resource vanished (Broken pipe)", true}},
      {full, {"<stdout>: commitBuffer: resource exhausted (No space left on device)", false}},
      {-1, {"<stdout>: commitBuffer: invalid argument (Bad file descriptor)", false}},
  };
  for (const auto& [fd, expected] : cases) {
    Handle out(fd, "<stdout>", Buffering::kBlock, encoderFor("UTF-8"));
    out.write("text\n");
    try {
      out.flush();
      ADD_FAILURE() << "no failure for " << expected.what;
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), expected.what);
      EXPECT_EQ(failure.isBrokenPipe(), expected.brokenPipe);
    }
    out.flush();  // the failed bytes are gone: nothing is retried
  }
  ::close(full);
}

TEST(OutputBuffering, IsByLineOnATerminalAndByBlockElsewhere) {
  int controller = -1;
  int terminal = -1;
  ASSERT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(outputBufferingFor(terminal), Buffering::kLine);
  testing::Pipe pipe;
  EXPECT_EQ(outputBufferingFor(pipe.writeEnd()), Buffering::kBlock);
  ::close(terminal);
  ::close(controller);
}

}  // namespace
}  // namespace rt
