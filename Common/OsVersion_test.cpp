#include "Common/OsVersion.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Common/testing/Win32ExceptionCheck.h"

namespace {

platform::OsVersionInfo probed;
int probeResult = 0;

int fakeProbe(platform::OsVersionInfo& out) {
  out = probed;
  return probeResult;
}

TEST(OsVersion, AnswersFromTheRecord) {
  struct Case {
    uint32_t platformId;
    uint32_t major;
    bool nt;
    bool nt5OrLater;
  };
  const Case cases[] = {{2, 5, true, true}, {2, 4, true, false}, {2, 10, true, true}, {1, 5, false, false},
                        {0, 0, false, false}};
  probeResult = 0;
  for (const Case& c : cases) {
    probed.platformId = c.platformId;
    probed.majorVersion = c.major;
    OsVersion version(fakeProbe);
    EXPECT_EQ(version.isNtPlatform(), c.nt) << c.platformId << "." << c.major;
    EXPECT_EQ(version.isNt5OrLater(), c.nt5OrLater) << c.platformId << "." << c.major;
  }
}

TEST(OsVersion, AFailedProbeThrows) {
  probeResult = EFAULT;
  expectWin32Exception([] { OsVersion version(fakeProbe); }, L"OsVersion::OsVersion(): GetVersionEx failed", EFAULT,
                       L".\\Common\\OsVersion", 234);
}

TEST(OsVersion, AFailedProbeAtStartUpEndsTheProcessWithCode4) {
  probeResult = EFAULT;
  EXPECT_EXIT(makeStartupOsVersion(fakeProbe), testing::ExitedWithCode(4),
              "OsVersion::OsVersion\\(\\): GetVersionEx failed Win32\\(14Bad address");
}

TEST(OsVersion, TheModuleInstanceDescribesTheRunningKernel) {
  struct utsname system {};
  ASSERT_EQ(uname(&system), 0);
  const OsVersion* version = OsVersion::getInstance();
  ASSERT_EQ(version, OsVersion::getInstance());
  EXPECT_TRUE(version->isNtPlatform());
  EXPECT_EQ(version->getVersionInfo().majorVersion, std::strtoul(system.release, nullptr, 10));
  EXPECT_EQ(version->isNt5OrLater(), version->getVersionInfo().majorVersion > 4);
}

}  // namespace
