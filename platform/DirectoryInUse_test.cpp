#include "platform/DirectoryInUse.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/Directory.h"
#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DirectoryInUseTest : public ::testing::Test {
 protected:
  // A marked directory with a file in it.
  std::unique_ptr<DirectoryInUse> markedWithContent(const fs::path& path) {
    std::unique_ptr<DirectoryInUse> mark;
    EXPECT_EQ(DirectoryInUse::create(path.wstring(), mark), 0);
    std::ofstream(path / "firmware.fls") << "fw";
    return mark;
  }

  jex_testing::TempDirectory dir_;
};

TEST_F(DirectoryInUseTest, AMarkedDirectoryIsNotRemovedUntilItsMarkEnds) {
  const fs::path run = dir_ / "JEX_1";
  const mode_t umaskBefore = umask(077);
  auto mark = markedWithContent(run);
  umask(umaskBefore);
  ASSERT_TRUE(mark);
  struct stat status {};
  ASSERT_EQ(lstat(run.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);

  EXPECT_EQ(removeTree(run.wstring()), EBUSY);
  EXPECT_TRUE(fs::exists(run / "firmware.fls"));
  mark.reset();
  EXPECT_EQ(removeTree(run.wstring()), 0);
  EXPECT_FALSE(fs::exists(run));
}

TEST_F(DirectoryInUseTest, AMarkedDirectoryInsideStopsTheRemovalOfItsParent) {
  fs::create_directories(dir_ / "outer");
  auto mark = markedWithContent(dir_ / "outer" / "inner");
  EXPECT_EQ(removeTree((dir_ / "outer").wstring()), EBUSY);
  EXPECT_TRUE(fs::exists(dir_ / "outer" / "inner" / "firmware.fls"));
}

TEST_F(DirectoryInUseTest, TheMarkOfAKilledProcessEndsWithIt) {
  const fs::path run = dir_ / "JEX_2";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<DirectoryInUse> mark;
    const char done = DirectoryInUse::create(run.wstring(), mark) == 0 ? 'y' : 'n';
    if (write(ready[1], &done, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1);
  close(ready[0]);
  ASSERT_EQ(done, 'y');

  EXPECT_EQ(removeTree(run.wstring()), EBUSY);
  EXPECT_TRUE(fs::exists(run));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(removeTree(run.wstring()), 0);
  EXPECT_FALSE(fs::exists(run));
}

TEST_F(DirectoryInUseTest, AnExistingNameIsRefused) {
  fs::create_directories(dir_ / "taken");
  fs::create_directory_symlink(dir_ / "taken", dir_ / "link");
  for (const char* name : {"taken", "link"}) {
    std::unique_ptr<DirectoryInUse> mark;
    EXPECT_EQ(DirectoryInUse::create((dir_ / name).wstring(), mark), EEXIST) << name;
    EXPECT_FALSE(mark) << name;
  }
  // Only a real directory of the running user counts as one's own.
  EXPECT_TRUE(isOwnDirectory((dir_ / "taken").wstring() + L"/"));
  EXPECT_FALSE(isOwnDirectory((dir_ / "link").wstring() + L"/"));
}

}  // namespace
}  // namespace platform
