/*
 * Checks how a Handle encodes, buffers and sends text to a file descriptor. The Output fixture
 * gives it the write end of a pipe, so a test can write and then ask left() what has reached the
 * descriptor so far. Line and block buffering, characters the charset cannot represent, and
 * closing are tested this way; system errors are provoked with descriptors that refuse the bytes.
 */
#include "runtime/text/output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "runtime/text/io_failure.hpp"
#include "tests/support/pipe.hpp"

namespace rt {
namespace {

constexpr std::string_view kLabel = "\xC3\x81rea: ";  // "Área: "

// A handle writing into a pipe, and what has left it so far.
class Output : public testing::Test {
 protected:
  Handle& open(Buffering buffering, const char* charset = "UTF-8",
               Unencodable policy = Unencodable::kFail) {
    // A second call destroys the earlier handle and builds the new one on the same pipe.
    return handle_.emplace(pipe_.writeEnd(), "<stdout>", buffering, encoderFor(charset), policy);
  }
  // Takes the bytes out of the pipe, so each call gives just what arrived since the one before.
  std::string left() { return test::joined(pipe_.takeWrites()); }

 private:
  // Declared before the handle, so it is destroyed after it and outlives its user.
  test::Pipe pipe_;
  std::optional<Handle> handle_;
};

TEST_F(Output, BlockBufferingHoldsLinesUntilAFlush) {
  Handle& out = open(Buffering::kBlock);
  out.write(kLabel);
  out.write("1.0\n");
  out.write("next\n");
  EXPECT_EQ(left(), "");
  out.flushAndClose();
  EXPECT_EQ(left(), std::string(kLabel) + "1.0\nnext\n");
}

TEST_F(Output, AFullBlockBufferLeavesAtOnce) {
  Handle& out = open(Buffering::kBlock);
  out.write(std::string(kBufferCapacity - 1, 'a'));
  EXPECT_EQ(left().size(), 0u);
  // This byte fills the buffer exactly, and that alone sends it, without a flush or a line feed.
  out.write("b");
  EXPECT_EQ(left(), std::string(kBufferCapacity - 1, 'a') + "b");
  out.write("c");
  EXPECT_EQ(left(), "");
  // A text that does not fit pushes out what is buffered, then leaves whole.
  out.write(std::string(kBufferCapacity, 'd'));
  EXPECT_EQ(left(), "c" + std::string(kBufferCapacity, 'd'));
}

TEST_F(Output, LineBufferingSendsEachLineWithItsLineFeed) {
  Handle& out = open(Buffering::kLine);
  out.write(kLabel);
  EXPECT_EQ(left(), "");
  out.write("1.0\n");
  EXPECT_EQ(left(), std::string(kLabel) + "1.0\n");
  out.write("2.0");
  EXPECT_EQ(left(), "");
  out.flushAndClose();
  EXPECT_EQ(left(), "2.0");
}

TEST_F(Output, LineFeedsAreFoundInTheTextNotInItsBytes) {
  Handle& out = open(Buffering::kLine, "UTF-16BE");
  out.write("\xC4\x8A");  // U+010A, whose bytes are 01 0A
  EXPECT_EQ(left(), "");
  out.write("\n");
  // The length is passed because the third byte is zero and would end a C string.
  EXPECT_EQ(left(), std::string("\x01\x0A\x00\x0A", 4));
}

TEST_F(Output, AnUnencodableCharacterFailsTheWholeWrite) {
  for (const Buffering buffering : {Buffering::kLine, Buffering::kBlock}) {
    Handle& out = open(buffering, "ANSI_X3.4-1968");
    out.write("ok ");
    try {
      // The rejected text leaves no part behind, not even its ASCII characters, while the earlier
      // "ok " stays buffered and goes out at the close.
      out.write(std::string(kLabel) + "1.0\n");
      ADD_FAILURE() << "the write of an unencodable character succeeded";
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), "<stdout>: commitBuffer: invalid argument (invalid character)");
      EXPECT_FALSE(failure.isBrokenPipe());
    }
    out.flushAndClose();
    EXPECT_EQ(left(), "ok ");
  }
}

TEST_F(Output, ADroppingHandleWritesTheRestOfTheText) {
  open(Buffering::kLine, "ANSI_X3.4-1968", Unencodable::kDrop).write("areas: \xC3\x81rea\n");
  EXPECT_EQ(left(), "areas: rea\n");
}

TEST_F(Output, AClosedHandleWritesNothingMore) {
  Handle& out = open(Buffering::kBlock);
  out.write("before");
  out.flushAndClose();
  out.write("after\n");
  out.flushAndClose();
  EXPECT_EQ(left(), "before");
}

struct WriteFailureCase {
  const char* what;
  bool brokenPipe;
};

TEST(OutputFailures, NameTheHandleAndTheSystemError) {
  // With SIGPIPE at its default, writing to a pipe without a reader would kill the test program
  // instead of returning an error.
  std::signal(SIGPIPE, SIG_IGN);
  test::Pipe closed;
  closed.closeReadEnd();
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const std::pair<int, WriteFailureCase> cases[] = {
      {closed.writeEnd(), {"<stdout>: commitBuffer: resource vanished (Broken pipe)", true}},
      {full, {"<stdout>: commitBuffer: resource exhausted (No space left on device)", false}},
      {-1, {"<stdout>: commitBuffer: invalid argument (Bad file descriptor)", false}},
  };
  for (const auto& [fd, expected] : cases) {
    Handle out(fd, "<stdout>", Buffering::kBlock, encoderFor("UTF-8"), Unencodable::kFail);
    // Block buffering holds these bytes, so the error appears at the flush and not here.
    out.write("text\n");
    try {
      out.flushAndClose();
      ADD_FAILURE() << "no failure for " << expected.what;
    } catch (const IoFailure& failure) {
      EXPECT_STREQ(failure.what(), expected.what);
      EXPECT_EQ(failure.isBrokenPipe(), expected.brokenPipe);
    }
    out.flushAndClose();  // the failed bytes are gone: nothing is retried
  }
  ::close(full);
}

}  // namespace
}  // namespace rt
