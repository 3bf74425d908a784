#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  std::wstring path(const char* name) const { return (dir_ / name).wstring(); }
  mode_t permissions(const char* name) const {
    struct stat info {};
    EXPECT_EQ(stat((dir_ / name).c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  jex_testing::TempDirectory dir_;
};

// Sets the umask for one test.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
  ~ScopedUmask() { umask(previous_); }

 private:
  mode_t previous_;
};

TEST_F(FileSystemTest, QueryAttributesTellsFileNotFoundFromPathNotFound) {
  dir_.write("present", "x");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  EXPECT_EQ(queryAttributes(path("present")), 0);
  EXPECT_EQ(queryAttributes(path("dangling")), 0);
  EXPECT_EQ(queryAttributes(path("missing")), ENOENT);
  EXPECT_EQ(queryAttributes(path("missing-dir/file")), ENOTDIR);
  EXPECT_EQ(queryAttributes(path("present/file")), ENOTDIR);
}

TEST_F(FileSystemTest, CreateEmptyFileSetsPermissionsAndNeverTruncates) {
  ScopedUmask mask(077);
  EXPECT_EQ(createEmptyFile(path("log"), 0666u), 0);
  EXPECT_EQ(dir_.read("log"), "");
  EXPECT_EQ(permissions("log"), 0666u);

  dir_.write("log", "kept");
  EXPECT_EQ(createEmptyFile(path("log"), 0666u), EEXIST);
  EXPECT_EQ(dir_.read("log"), "kept");

  EXPECT_EQ(createEmptyFile(path("private"), std::nullopt), 0);
  EXPECT_EQ(permissions("private"), 0600u);
  EXPECT_EQ(createEmptyFile(path("missing-dir/log"), 0666u), ENOENT);
}

TEST_F(FileSystemTest, AppendFileOpensCreatesAndAppends) {
  ScopedUmask mask(077);
  AppendFile file;
  EXPECT_EQ(file.open(path("log"), AppendFile::Mode::OpenExisting, 0666u), ENOENT);
  EXPECT_FALSE(file.isOpen());
  EXPECT_FALSE(fs::exists(dir_ / "log"));

  ASSERT_EQ(file.open(path("log"), AppendFile::Mode::OpenAlways, 0666u), 0);
  EXPECT_EQ(file.append("one\r\n", 5), 0);
  file.close();
  EXPECT_EQ(permissions("log"), 0666u);

  ASSERT_EQ(file.open(path("log"), AppendFile::Mode::OpenExisting, 0666u), 0);
  EXPECT_EQ(file.append("two\r\n", 5), 0);
  file.close();
  EXPECT_EQ(dir_.read("log"), "one\r\ntwo\r\n");
  EXPECT_EQ(file.append("x", 1), EBADF);
}

TEST_F(FileSystemTest, AppendFileNeverWritesThroughLinksOrSpecialFiles) {
  dir_.write("target", "secret");
  fs::create_symlink(dir_ / "target", dir_ / "symlink");
  fs::create_symlink(dir_ / "absent", dir_ / "dangling");
  fs::create_hard_link(dir_ / "target", dir_ / "hardlink");
  fs::create_directory(dir_ / "directory");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0666), 0);

  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"symlink", ELOOP}, {"dangling", ELOOP}, {"hardlink", EMLINK}, {"directory", EISDIR}, {"fifo", EINVAL},
  };
  for (const Case& c : cases) {
    for (auto mode : {AppendFile::Mode::OpenExisting, AppendFile::Mode::OpenAlways}) {
      AppendFile file;
      EXPECT_EQ(file.open(path(c.name), mode, 0666u), c.expected) << c.name;
      EXPECT_FALSE(file.isOpen()) << c.name;
    }
  }
  EXPECT_EQ(dir_.read("target"), "secret");
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

TEST_F(FileSystemTest, CheckTrustedFileRefusesWhatAnotherUserCouldHavePlantedOrChanged) {
  for (const char* name : {"private", "readable", "group-writable", "world-writable", "target", "foreign"}) {
    dir_.write(name, "x");
  }
  fs::permissions(dir_ / "private", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir_ / "readable", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_ / "group-writable", fs::perms::group_write, fs::perm_options::add);
  fs::permissions(dir_ / "world-writable", fs::perms::others_write, fs::perm_options::add);
  fs::permissions(dir_ / "target", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir_ / "target", dir_ / "symlink");
  fs::create_hard_link(dir_ / "target", dir_ / "hardlink");
  fs::create_directory(dir_ / "directory");
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);

  struct Case {
    const char* name;
    int expected;
  } cases[] = {
      {"private", 0},         {"readable", 0},      {"group-writable", EACCES}, {"world-writable", EACCES},
      {"symlink", ELOOP},     {"hardlink", EMLINK}, {"directory", EINVAL},      {"fifo", EINVAL},
      {"missing", ENOENT},
  };
  for (const Case& c : cases) EXPECT_EQ(checkTrustedFile(path(c.name)), c.expected) << c.name;

  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(chown((dir_ / "foreign").c_str(), 65534, 65534), 0);
  EXPECT_EQ(checkTrustedFile(path("foreign")), EPERM);
}

TEST_F(FileSystemTest, CheckReadableAndDelete) {
  dir_.write("log", "x");
  fs::create_directory(dir_ / "directory");
  EXPECT_EQ(checkReadable(path("log")), 0);
  EXPECT_EQ(checkReadable(path("missing")), ENOENT);
  EXPECT_EQ(checkReadable(path("directory")), EISDIR);
  if (geteuid() != 0) {
    fs::permissions(dir_ / "log", fs::perms::owner_write);
    EXPECT_EQ(checkReadable(path("log")), EACCES);
  }
  EXPECT_EQ(deleteFile(path("log")), 0);
  EXPECT_EQ(checkReadable(path("log")), ENOENT);
  EXPECT_EQ(deleteFile(path("log")), ENOENT);
  EXPECT_EQ(systemDriveRoot(), L"/");
}

}  // namespace
}  // namespace platform
