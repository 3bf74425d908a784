#include "platform/Directory.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class DirectoryTest : public ::testing::Test {
 protected:
  static void write(const fs::path& path, const char* text = "x") { std::ofstream(path) << text; }

  jex_testing::TempDirectory dir_;
};

TEST_F(DirectoryTest, CreatesPrivateDirectoriesWhateverTheUmask) {
  mode_t old = umask(0);
  int rc = createPrivateDirectory((dir_ / "a").wstring());
  umask(0777);
  int rc2 = createPrivateDirectory((dir_ / "b").wstring());
  umask(old);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(rc2, 0);
  for (const char* name : {"a", "b"}) {
    struct stat status;
    ASSERT_EQ(stat((dir_ / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u) << name;
  }
  EXPECT_EQ(createPrivateDirectory((dir_ / "a").wstring()), EEXIST);
  EXPECT_EQ(createPrivateDirectory((dir_ / "missing" / "c").wstring()), ENOENT);
}

TEST_F(DirectoryTest, ARelativePathIsTakenFromTheWorkingDirectory) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  const std::optional<std::wstring> relative = absolutePath(L"rel/temp");
  const std::optional<std::wstring> dot = absolutePath(L".");
  fs::current_path(before);
  EXPECT_EQ(relative, dir_.path().wstring() + L"/rel/temp");
  EXPECT_EQ(dot, dir_.path().wstring() + L"/.");
  EXPECT_EQ(absolutePath(L"/var/tmp"), L"/var/tmp");
}

TEST_F(DirectoryTest, ListsEntriesTellingRealDirectoriesFromLinks) {
  fs::create_directory(dir_ / "sub");
  write(dir_ / "file");
  fs::create_directory_symlink(dir_ / "sub", dir_ / "link");
  std::vector<DirectoryEntry> entries;
  ASSERT_EQ(listDirectory(dir_.path().wstring(), entries), 0);
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, L"file");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, L"link");
  EXPECT_FALSE(entries[1].isDirectory);
  EXPECT_EQ(entries[2].name, L"sub");
  EXPECT_TRUE(entries[2].isDirectory);
  EXPECT_EQ(listDirectory((dir_ / "missing").wstring(), entries), ENOENT);
}

TEST_F(DirectoryTest, RemovesNestedTreesWithReadOnlyFilesAndDirectories) {
  fs::path tree = dir_ / "JEX_1";
  fs::create_directories(tree / "Package" / "deep");
  write(tree / "Package" / "config.ini");
  write(tree / "Package" / "deep" / "ro.bin");
  chmod((tree / "Package" / "deep" / "ro.bin").c_str(), 0444);
  chmod((tree / "Package" / "deep").c_str(), 0500);
  chmod((tree / "Package").c_str(), 0555);
  EXPECT_EQ(removeTree(tree.wstring() + L"/"), 0);
  EXPECT_FALSE(fs::exists(tree));
}

TEST_F(DirectoryTest, RemovesLinksButNeverWhatTheyPointTo) {
  fs::path outside = dir_ / "outside";
  fs::create_directories(outside / "keep");
  write(outside / "precious");
  fs::path tree = dir_ / "JEX_2";
  fs::create_directory(tree);
  fs::create_directory_symlink(outside, tree / "dirlink");
  fs::create_symlink(outside / "precious", tree / "filelink");
  EXPECT_EQ(removeTree(tree.wstring()), 0);
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_TRUE(fs::exists(outside / "precious"));
  EXPECT_TRUE(fs::exists(outside / "keep"));

  // Given a link itself, it removes nothing: the link is no directory listing of its own.
  fs::create_directory_symlink(outside, dir_ / "JEX_3");
  EXPECT_EQ(removeTree((dir_ / "JEX_3").wstring()), 0);
  EXPECT_TRUE(fs::exists(outside / "precious"));
}

TEST_F(DirectoryTest, HiddenEntriesStayAndKeepTheirDirectory) {
  fs::path tree = dir_ / "JEX_4";
  fs::create_directory(tree);
  write(tree / ".hidden");
  write(tree / "visible");
  EXPECT_EQ(removeTree(tree.wstring()), ENOTEMPTY);
  EXPECT_TRUE(fs::exists(tree / ".hidden"));
  EXPECT_FALSE(fs::exists(tree / "visible"));
}

TEST_F(DirectoryTest, NeverEntersAnotherFileSystem) {
  fs::path tree = dir_ / "JEX_6";
  fs::create_directories(tree / "mnt");
  if (mount("none", (tree / "mnt").c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount a file system here";
  }
  write(tree / "mnt" / "other-fs-data");
  EXPECT_EQ(removeTree(tree.wstring()), EXDEV);
  EXPECT_TRUE(fs::exists(tree / "mnt" / "other-fs-data"));
  umount((tree / "mnt").c_str());
}

TEST_F(DirectoryTest, LeavesDirectoriesOfOtherUsersAlone) {
  if (geteuid() == 0) {
    fs::path tree = dir_ / "JEX_5";
    fs::create_directories(tree / "theirs");
    write(tree / "theirs" / "data");
    ASSERT_EQ(chown((tree / "theirs").c_str(), 12345, 12345), 0);
    EXPECT_EQ(removeTree(tree.wstring()), EPERM);
    EXPECT_TRUE(fs::exists(tree / "theirs" / "data"));
  } else {
    // / belongs to root: refused before anything below it is looked at.
    EXPECT_EQ(removeTree(L"/usr"), EPERM);
  }
}

}  // namespace
}  // namespace platform
