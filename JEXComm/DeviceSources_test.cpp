#include "JEXComm/DeviceSources.h"

#include <fstream>

#include <gtest/gtest.h>

#include "JEXComm/Protocol.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"

namespace jexcomm {
namespace {

TEST(DeviceSources, SplitsLists) {
  EXPECT_EQ(splitList(L" 127.0.0.2 ,127.0.0.3:9180,, ,localhost "),
            (std::vector<std::wstring>{L"127.0.0.2", L"127.0.0.3:9180", L"localhost"}));
  EXPECT_TRUE(splitList(L"").empty());
  EXPECT_TRUE(splitList(L" , ").empty());
}

TEST(DeviceSources, ScanRanges) {
  struct Case {
    const wchar_t* text;
    uint32_t first;
    uint32_t last;
    uint16_t port;
  };
  const Case cases[] = {
      {L"127.0.0.0/24", 0x7F000001, 0x7F0000FE, kDefaultPort},
      {L"127.0.0.77/24:9180", 0x7F000001, 0x7F0000FE, 9180},  // host bits ignored
      {L"10.1.0.0/22", 0x0A010001, 0x0A0103FE, kDefaultPort},
      {L"127.0.0.8/30", 0x7F000009, 0x7F00000A, kDefaultPort},
      {L"127.0.0.8/31", 0x7F000008, 0x7F000009, kDefaultPort},
      {L"127.0.0.9/32", 0x7F000009, 0x7F000009, kDefaultPort},
  };
  for (const Case& c : cases) {
    std::optional<ScanRange> range = parseScanRange(c.text);
    ASSERT_TRUE(range) << c.text;
    EXPECT_EQ(range->first, c.first) << c.text;
    EXPECT_EQ(range->last, c.last) << c.text;
    EXPECT_EQ(range->port, c.port) << c.text;
  }
  EXPECT_EQ(endpointsOf(*parseScanRange(L"10.1.0.0/22")).size(), 1022u);
  for (const wchar_t* bad : {L"127.0.0.0", L"127.0.0.0/21", L"127.0.0.0/0", L"127.0.0.0/33", L"127.0.0/24",
                             L"127.0.0.0/24:", L"127.0.0.0/24:0", L"127.0.0.0/x", L"localhost/24"}) {
    EXPECT_FALSE(parseScanRange(bad)) << bad;
  }
}

class ConfiguredDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.set("JEXCOMM_DEVICES", nullptr);
    environment_.set("JEXCOMM_SCAN", nullptr);
  }
  std::wstring common() const { return dir_.path().wstring() + L"/"; }

  jex_testing::TempDirectory dir_;
  jex_testing::ScopedEnvironment environment_;
};

TEST_F(ConfiguredDevices, FromDevicesIniOrTheEnvironment) {
  EXPECT_TRUE(configuredDevices(common()).empty());
  std::ofstream(dir_ / "devices.ini") << "[Network]\nDevices=127.0.0.2, 127.0.0.3:9180\n[More]\nDevices=localhost\n";
  EXPECT_EQ(configuredDevices(common()), (std::vector<std::wstring>{L"127.0.0.2", L"127.0.0.3:9180", L"localhost"}));
  environment_.set("JEXCOMM_DEVICES", "127.0.0.9");
  EXPECT_EQ(configuredDevices(common()), (std::vector<std::wstring>{L"127.0.0.9"}));
}

TEST_F(ConfiguredDevices, ScanRangeFromTheEnvironment) {
  std::wstring error;
  EXPECT_FALSE(configuredScanRange(error));
  EXPECT_EQ(error, L"");
  environment_.set("JEXCOMM_SCAN", "127.0.0.0/16");
  EXPECT_FALSE(configuredScanRange(error));
  EXPECT_NE(error, L"");
  environment_.set("JEXCOMM_SCAN", "127.0.0.0/28:9180");
  std::optional<ScanRange> range = configuredScanRange(error);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->port, 9180);
}

}  // namespace
}  // namespace jexcomm
