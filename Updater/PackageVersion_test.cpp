/*
 * Tests the package version text and its comparison with a scripted device. UpdaterTestWorld holds
 * the package configuration, the options and the trace log. FakeComTarget answers the information
 * query with whatever version the test sets. The fixture's checks read the trace messages of one
 * method at a time, cleared between phases.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

using ::testing::ElementsAre;

// The keys sit in two sections and are still found. Only the text before the comma counts, the
// panel value is reformatted, and the trace keeps the lower case that the result drops.
TEST(PackageVersion, JoinsTheComponentsUpperCasedWithoutATarget) {
  UpdaterTestWorld world;
  world.writeConfig(
      "[Versions]\nFirmwareVersion1=m612_v082511_00,ignored\n[More]\nFirmwareVersion2=12.345678 9AXBC\n"
      "FirmwareVersion3=fs_v1\n");
  // Builds the package text from the configuration alone, with no communication target.
  ISDUpdater updater;  // no initialize: the package version needs no device
  std::wstring version;
  updater.getPackageVersionString(&world.options, version);
  EXPECT_EQ(version, L"M612_V082511_00|12.345678.9ABC|FS_V1");
  EXPECT_THAT(world.messagesOf("ISDUpdater::getPackageVersionString(): "),
              ElementsAre("AIO Firmware version=m612_v082511_00", "Op Panel Firmware version=12.345678.9ABC",
                          "Flash Scan Firmware version=fs_v1"));
}

// The first call shows that an empty key leaves no separator and that the stale output is
// replaced. The second shows that an empty configuration gives an empty string.
TEST(PackageVersion, AbsentOrEmptyKeysAreLeftOut) {
  UpdaterTestWorld world;
  world.writeConfig("[Versions]\nFirmwareVersion1=\nFirmwareVersion2=PNL.0123\n");
  ISDUpdater updater;
  std::wstring version = L"stale";
  updater.getPackageVersionString(&world.options, version);
  EXPECT_EQ(version, L"PNL.0123");
  world.writeConfig("");
  updater.getPackageVersionString(&world.options, version);
  EXPECT_EQ(version, L"");
}

// Members are initialized in declaration order, so world must come before index and target before
// updater and device.
class PackageNewer : public ::testing::Test {
 protected:
  void SetUp() override { world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n"); }
  // The fake answers every later information query with this AIO text between two other tokens.
  void deviceRuns(const std::string& aio) { device.reply(kInformationQuery, informationReply(" X " + aio + " Y")); }
  bool newer() { return updater.isPackageNewerThanDevice(&world.options, index); }
  std::vector<std::string> messages() { return world.messagesOf("ISDUpdater::isPackageNewerThanDevice(): "); }

  UpdaterTestWorld world;
  FakeComTarget* target = new FakeComTarget;
  ISDUpdater updater{target};
  int32_t index = world.addDevice(L"printer");
  FakeDevice& device = target->device(L"printer");
};

// The same version sets versionsMatch; a device version that the comparison finds newer turns it
// off again, and both calls return false.
TEST_F(PackageNewer, EqualSetsVersionsMatchAndDeviceNewerClearsIt) {
  deviceRuns("M612_V082511_00");
  EXPECT_FALSE(newer());
  EXPECT_TRUE(updater.versionsMatch());
  EXPECT_THAT(messages(), ElementsAre("packageFWVersion=M612_V082511_00", "deviceFWVersion=M612_V082511_00",
                                      "deviceFWVersion is equal to the packageFWVersion"));
  // Clears the log so that messages() holds only the second call's lines.
  world.clearLog();
  deviceRuns("M612_V082611_00");
  EXPECT_FALSE(newer());
  EXPECT_FALSE(updater.versionsMatch());
  EXPECT_EQ(messages().back(), "deviceFWVersion is newer than the packageFWVersion");
}

// The first call sets versionsMatch to true. The older device then makes the package newer, and
// the flag keeps its earlier true.
TEST_F(PackageNewer, PackageNewerLeavesVersionsMatchAlone) {
  deviceRuns("M612_V082511_00");
  newer();
  deviceRuns("M612_V082411_00");
  EXPECT_TRUE(newer());
  EXPECT_TRUE(updater.versionsMatch());
  EXPECT_EQ(messages().back(), "packageFWVersion is newer than the deviceFWVersion");
}

// The device stays away the whole time, so its version text is empty and the outcome is the blank
// case.
TEST_F(PackageNewer, UnreadableDeviceIsBlankAndNewer) {
  device.away(0, 1'000'000);
  EXPECT_TRUE(newer());
  EXPECT_THAT(messages(), ElementsAre("packageFWVersion=M612_V082511_00", "deviceFWVersion=",
                                      "deviceFWVersion is blank"));
}

// Two package components against one device component.
TEST_F(PackageNewer, DifferentComponentCountsOfferTheUpdate) {
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\nFirmwareVersion2=PNL.0123\n");
  deviceRuns("M612_V082511_00");  // no panel token: the device text is the AIO part alone
  EXPECT_TRUE(newer());
  EXPECT_EQ(messages().back(), "packageFWVersion is newer than the deviceFWVersion");
}

// Contains is used because this outcome writes two messages before the verdict.
TEST_F(PackageNewer, TooShortToCompareOffersTheUpdate) {
  deviceRuns("M612_V0825");
  EXPECT_TRUE(newer());
  EXPECT_THAT(messages(), testing::Contains("packageFWVersion is newer than the deviceFWVersion"));
}

}  // namespace
