#include "platform/Thread.h"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Thread, IdsDifferPerThreadAndAfterFork) {
  uint32_t mine = currentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(currentThreadId(), mine);
  uint32_t other = 0;
  std::thread([&] { other = currentThreadId(); }).join();
  EXPECT_NE(other, mine);

  pid_t child = fork();
  if (child == 0) _exit(currentThreadId() == mine ? 1 : 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a forked child reported its parent's thread id";
}

}  // namespace
}  // namespace platform
