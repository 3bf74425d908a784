#include "Common/JEXOptions.h"

#include <gtest/gtest.h>

#include "Common/testing/LogCapture.h"

namespace {

JEXDevice named(const wchar_t* name) {
  JEXDevice device;
  device.name = name;
  device.commText2 = L"kept";
  device.commValue = 9;
  return device;
}

TEST(JEXOptions, OutOfRangeIndexesChangeNothing) {
  LogCapture log;
  JEXOptions options;
  JEXDevice output = named(L"untouched");
  EXPECT_EQ(options.getDeviceAt(0, output), 23);
  EXPECT_EQ(options.getDeviceAt(0xFFFFFFFF, output), 23);
  EXPECT_EQ(output.name, L"untouched");
  EXPECT_EQ(options.setDeviceStatusAt(0, 1), 23);

  options.addDeviceToList(named(L"a"));
  EXPECT_EQ(options.getDeviceAt(1, output), 23);
  EXPECT_EQ(options.setDeviceStatusAt(static_cast<uint32_t>(-1), 1), 23);
  EXPECT_EQ(output.name, L"untouched");
  EXPECT_TRUE(log.contains("JEXOptions::getDeviceAt: param=4294967295.Index out of range!"));
  EXPECT_TRUE(log.contains("JEXOptions::setDeviceStatusAt: param=0.Index out of range!"));
}

TEST(JEXOptions, KeepsItsOwnCopiesInOrder) {
  JEXOptions options;
  JEXDevice first = named(L"first");
  options.addDeviceToList(first);
  options.addDeviceToList(named(L"second"));
  first.name = L"changed by the caller";
  EXPECT_EQ(options.getDevListSize(), 2);

  EXPECT_EQ(options.setDeviceStatusAt(1, 1), 0);
  JEXDevice fetched;
  EXPECT_EQ(options.getDeviceAt(1, fetched), 0);
  EXPECT_EQ(fetched.getName(), L"second");
  EXPECT_EQ(fetched.getUpdateStatus(), 1);
  EXPECT_EQ(fetched.commText2, L"kept");
  EXPECT_EQ(fetched.commValue, 9);
  EXPECT_EQ(options.getDeviceAt(0, fetched), 0);
  EXPECT_EQ(fetched.getName(), L"first");
  EXPECT_NE(fetched.getUpdateStatus(), 1);

  options.clearDeviceList();
  EXPECT_EQ(options.getDevListSize(), 0);
}

TEST(JEXOptions, ConfigurationPathAndTraces) {
  LogCapture log;
  {
    JEXOptions options;
    EXPECT_EQ(options.getConfigIniPath(), L"");
    options.setCfgIniPath(L"/tmp/JEX_1/Package/config.ini");
    EXPECT_EQ(options.getConfigIniPath(), L"/tmp/JEX_1/Package/config.ini");
    options.addDeviceToList(named(L"a"));
    EXPECT_EQ(options.getDevListSize(), 1);
  }
  for (const char* line : {"+JEXOptions::JEXOptions(): ", "+JEXOptions::setCfgIniPath: param=/tmp/JEX_1/Package/config.ini.",
                           "+JEXOptions::getConfigIniPath(): ", "JEXOptions::addDeviceToList: ",
                           "JEXOptions::getDevListSize: ", "+JEXOptions::~JEXOptions(): ",
                           "+JEXOptions::clearDeviceList(): "}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
  // The destructor frees the record's own copy: one device made by the test, one copy.
  EXPECT_EQ(log.count("-JEXDevice::~JEXDevice(): "), 2u);
}

}  // namespace
