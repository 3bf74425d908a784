#include "Common/SecurityEveryone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "Common/testing/Win32ExceptionCheck.h"
#include "testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

int fakeProbe(platform::OsVersionInfo& out, uint32_t platformId) {
  out.platformId = platformId;
  out.majorVersion = 6;
  return 0;
}
int ntProbe(platform::OsVersionInfo& out) { return fakeProbe(out, 2); }
int otherProbe(platform::OsVersionInfo& out) { return fakeProbe(out, 1); }

class SecurityTest : public testing::Test {
 protected:
  static fs::perms permissions(const fs::path& path) { return fs::status(path).permissions(); }

  jex_testing::TempDirectory directory_;
};

TEST_F(SecurityTest, EveryoneHasFullAccessWithOrWithoutInheritance) {
  for (bool inherit : {false, true}) {
    SecurityEveryone security(inherit);
    const SecurityAttributes* attributes = security.getSecurityAttributes();
    EXPECT_EQ(attributes->length, 12u);
    EXPECT_TRUE(attributes->inheritHandle);
    ASSERT_NE(attributes->descriptor, nullptr);
    EXPECT_EQ(attributes->descriptor->filePermissions, 0666u);
    EXPECT_EQ(attributes->descriptor->objectPermissions, 0777u);
    EXPECT_EQ(attributes->descriptor->containerInherit, inherit);
  }
}

TEST_F(SecurityTest, ApplyGivesFilesAndDirectoriesTheirPermissions) {
  const fs::path file = directory_ / "file";
  const fs::path folder = directory_ / "folder";
  int fileHandle = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fileHandle, 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  int folderHandle = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderHandle, 0);

  SecurityEveryone security(true, OsVersion(ntProbe));
  security.doApply(fileHandle);
  security.doApply(folderHandle);
  EXPECT_EQ(permissions(file), fs::perms(0666));
  EXPECT_EQ(permissions(folder), fs::perms(0777));

  fs::permissions(file, fs::perms(0600));
  security.doApplyRegistryKey(fileHandle);
  EXPECT_EQ(permissions(file), fs::perms(0666));
  close(fileHandle);
  close(folderHandle);
}

TEST_F(SecurityTest, ApplyFailuresThrowTheFailedStep) {
  SecurityEveryone security(false, OsVersion(ntProbe));
  expectWin32Exception([&] { security.doApply(-1); }, L"Security::doApply() SetKernelObjectSecurity failed ", EBADF,
                       L".\\Common\\Security", 102);
  expectWin32Exception([&] { security.doApplyRegistryKey(-1); }, L"Security::doApply() SetSecurityInfo failed ",
                       EBADF, L".\\Common\\Security", 84);
}

TEST_F(SecurityTest, WithoutPerObjectAccessListsNothingIsBuiltOrApplied) {
  SecurityEveryone security(true, OsVersion(otherProbe));
  EXPECT_EQ(security.getSecurityAttributes()->descriptor, nullptr);
  EXPECT_NO_THROW(security.doApply(-1));
  EXPECT_NO_THROW(security.doApplyRegistryKey(-1));
}

}  // namespace
