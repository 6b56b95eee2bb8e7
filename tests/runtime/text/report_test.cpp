#include "runtime/text/report.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "tests/support/pipe.hpp"

namespace rt {
namespace {

// Standard error caught in a pipe for the length of a test. The test program
// keeps the C locale, so reports are in ASCII.
class StandardErrorCaught : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ::dup(STDERR_FILENO);
    ASSERT_GE(saved_, 0);
    ASSERT_EQ(::dup2(pipe_.writeEnd(), STDERR_FILENO), STDERR_FILENO);
  }
  void TearDown() override {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  std::string reported() { return pipe_.takeAvailable(); }

  // Runs body in a started thread under its failure handler.
  static void runInThread(std::function<void()> body) {
    std::thread thread([&body] { runStartedBody(body); });
    thread.join();
  }

 private:
  testing::Pipe pipe_;
  int saved_ = -1;
};

TEST_F(StandardErrorCaught, AFailureInAStartedThreadIsReportedAndEndsThatThreadAlone) {
  bool ranOn = false;
  runInThread([&] {
    throw std::runtime_error("chunk lost");
    ranOn = true;
  });
  EXPECT_FALSE(ranOn);
  EXPECT_EQ(reported(), "areas: chunk lost\n");
  runInThread([] { throw 42; });
  EXPECT_EQ(reported(), "areas: unknown failure\n");
}

TEST_F(StandardErrorCaught, AKilledOrFinishedThreadEndsSilently) {
  runInThread([] { throw ThreadKilled(); });
  runInThread([] {});
  EXPECT_EQ(reported(), "");
}

TEST_F(StandardErrorCaught, AReportDropsWhatStandardErrorsSetCannotRepresent) {
  reportFailure("\xC3\x81rea: caf\xC3\xA9 closed");
  EXPECT_EQ(reported(), "areas: rea: caf closed\n");
}

}  // namespace
}  // namespace rt
