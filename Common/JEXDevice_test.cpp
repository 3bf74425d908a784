#include "Common/JEXDevice.h"

#include <gtest/gtest.h>

#include "Common/LoggerTesting.h"
#include "Common/testing/LogCapture.h"

namespace {

JEXDevice fullDevice() {
  JEXDevice device;
  device.type = 3;
  device.updateStatus = 2;
  device.name = L"Printer A";
  device.currVer = L"M612_V082511_00";
  device.commText1 = L"usb-1";
  device.commText2 = L"serial 42";
  device.portName = L"USB001";
  device.ipAddress = L"127.0.0.2";
  device.commText3 = L"driver";
  device.commFlag1 = true;
  device.commFlag2 = true;
  device.commValue = -77;
  return device;
}

void expectSameFields(const JEXDevice& a, const JEXDevice& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.updateStatus, b.updateStatus);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.currVer, b.currVer);
  EXPECT_EQ(a.commText1, b.commText1);
  EXPECT_EQ(a.commText2, b.commText2);
  EXPECT_EQ(a.portName, b.portName);
  EXPECT_EQ(a.ipAddress, b.ipAddress);
  EXPECT_EQ(a.commText3, b.commText3);
  EXPECT_EQ(a.commFlag1, b.commFlag1);
  EXPECT_EQ(a.commFlag2, b.commFlag2);
  EXPECT_EQ(a.commValue, b.commValue);
}

TEST(JEXDevice, DefaultIsTypeZeroWithEmptyTextsAndNotUpdated) {
  JEXDevice device;
  EXPECT_EQ(device.getType(), 0);
  EXPECT_NE(device.getUpdateStatus(), 1);
  for (const std::wstring* text : {&device.name, &device.currVer, &device.commText1, &device.commText2,
                                   &device.portName, &device.ipAddress, &device.commText3}) {
    EXPECT_TRUE(text->empty());
  }
}

TEST(JEXDevice, CopiesKeepAllTwelveFields) {
  const JEXDevice original = fullDevice();
  JEXDevice copied(original);
  expectSameFields(copied, original);
  JEXDevice assigned;
  assigned = original;
  expectSameFields(assigned, original);
}

TEST(JEXDevice, GettersAndSettersLogWhatTheyReturnAndStore) {
  LogCapture log;
  {
    JEXDevice device = fullDevice();
    device.setCurrVer(L"M612_V090111_01");
    device.setUpdateStatus(1);
    EXPECT_EQ(device.getType(), 3);
    EXPECT_EQ(device.getUpdateStatus(), 1);
    EXPECT_EQ(device.getName(), L"Printer A");
    EXPECT_EQ(device.getCurrVer(), L"M612_V090111_01");
    EXPECT_EQ(device.getPortName(), L"USB001");
    EXPECT_EQ(device.getIPAddress(), L"127.0.0.2");
  }
  for (const char* line : {"+JEXDevice::JEXDevice(): ", "JEXDevice::setCurrVer: param=M612_V090111_01.",
                           "JEXDevice::setUpdateStatus: param=1.", "JEXDevice::getType: rc=3.",
                           "JEXDevice::getUpdateStatus: rc=1.", "JEXDevice::getName: rc=Printer A.",
                           "JEXDevice::getCurrVer: rc=M612_V090111_01.", "JEXDevice::getPortName: rc=USB001.",
                           "JEXDevice::getIPAddress: rc=127.0.0.2.", "-JEXDevice::~JEXDevice(): "}) {
    EXPECT_TRUE(log.contains(line)) << line;
  }
}

TEST(JEXDevice, WorksInAModuleWithoutALogger) {
  resetLoggerModuleForTesting();
  JEXDevice device = fullDevice();
  JEXDevice copy(device);
  copy.setUpdateStatus(1);
  EXPECT_EQ(copy.getUpdateStatus(), 1);
}

}  // namespace
