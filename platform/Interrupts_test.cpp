#include "platform/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

using HandlerFunction = void (*)(int);

HandlerFunction handlerOf(int signal) {
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

class Interrupts : public ::testing::Test {
 protected:
  void SetUp() override { ::signal(SIGINT, SIG_DFL); }
  void TearDown() override { ::signal(SIGINT, SIG_DFL); }
};

TEST_F(Interrupts, TheFirstOnlyAsksAndSaysSoThenTheHandlingBeforeComesBack) {
  for (bool onNewLine : {false, true}) {
    testing::internal::CaptureStdout();
    beginInterruptHandling("first\n", "second\n", onNewLine);
    EXPECT_FALSE(interruptRequested());
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_IGN);
    ::raise(SIGINT);
    EXPECT_TRUE(interruptRequested());
    endInterruptHandling();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), onNewLine ? "\nfirst\n" : "first\n");
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGPIPE), SIG_DFL);
  }
}

TEST_F(Interrupts, ASecondEndsTheProcessAsTheInterruptDoes) {
  EXPECT_EXIT(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the notices, where the death test reads
        beginInterruptHandling("first\n", "second\n", false);
        ::raise(SIGINT);
        ::raise(SIGINT);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "first\nsecond\n");
}

TEST_F(Interrupts, LastWordsRunBeforeTheProcessEndsWithTheirCode) {
  EXPECT_EXIT(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        beginInterruptHandling("first\n", "second\n", false, false, {[] { std::fputs("last words\n", stderr); }, 5000, 4});
        ::raise(SIGINT);
        ::raise(SIGINT);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(4), "first\nsecond\nlast words\n");
}

TEST_F(Interrupts, LastWordsThatNeverEndAreCutAtTheirBound) {
  EXPECT_EXIT(
      {
        beginInterruptHandling("", "", false, false, {[] { for (;;) ::pause(); }, 50, 4});
        ::raise(SIGINT);
        ::raise(SIGINT);
        for (;;) ::pause();
      },
      ::testing::ExitedWithCode(4), "");
}

TEST_F(Interrupts, AThirdInterruptDoesNotWaitForTheLastWords) {
  EXPECT_EXIT(
      {
        beginInterruptHandling("", "", false, false, {[] { for (;;) ::pause(); }, 60000, 4});
        ::raise(SIGINT);
        ::raise(SIGINT);
        ::raise(SIGINT);
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(Interrupts, IgnoredInterruptsStayIgnored) {
  ::signal(SIGINT, SIG_IGN);
  beginInterruptHandling("first\n", "second\n", false);
  ::raise(SIGINT);
  EXPECT_FALSE(interruptRequested());
  endInterruptHandling();
  EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
}

}  // namespace
}  // namespace platform
