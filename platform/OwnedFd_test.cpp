#include "platform/OwnedFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <gtest/gtest.h>

namespace platform {
namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Two fresh descriptors, the ends of a pipe.
std::pair<int, int> twoDescriptors() {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  return {fds[0], fds[1]};
}

TEST(OwnedFd, ClosesWhatItOwnsOnceAndNothingItGaveUp) {
  auto [first, second] = twoDescriptors();
  {
    OwnedFd owner(first);
    EXPECT_TRUE(owner.valid());
    EXPECT_EQ(owner.get(), first);
  }
  EXPECT_FALSE(isOpen(first));

  {
    OwnedFd owner(second);
    EXPECT_EQ(owner.release(), second);
    EXPECT_FALSE(owner.valid());
  }
  EXPECT_TRUE(isOpen(second));
  ::close(second);

  OwnedFd none(-1);
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.close(), 0);
}

TEST(OwnedFd, MovingHandsTheDescriptorOver) {
  auto [first, second] = twoDescriptors();
  OwnedFd a(first);
  OwnedFd b(std::move(a));
  EXPECT_FALSE(a.valid());
  EXPECT_EQ(b.get(), first);

  OwnedFd c(second);
  c = std::move(b);  // closes what c held
  EXPECT_FALSE(isOpen(second));
  EXPECT_TRUE(isOpen(first));
  EXPECT_EQ(c.get(), first);
}

TEST(OwnedFd, CloseReportsTheErrorAndGivesTheDescriptorUp) {
  auto [first, second] = twoDescriptors();
  OwnedFd open(first);
  EXPECT_EQ(open.close(), 0);
  EXPECT_FALSE(open.valid());
  EXPECT_FALSE(isOpen(first));
  EXPECT_EQ(open.close(), 0);

  ::close(second);
  OwnedFd stale(second);
  EXPECT_EQ(stale.close(), EBADF);
  EXPECT_FALSE(stale.valid());
}

}  // namespace
}  // namespace platform
