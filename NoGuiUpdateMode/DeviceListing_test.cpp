// "-l 1": the devices are listed and none is updated.
#include "NoGuiUpdateMode/DeviceListing.h"

#include <gtest/gtest.h>

#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"

namespace {

using nogui_testing::addressedDevice;
using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class DeviceListing : public nogui_testing::NonInteractiveRunFixture {};

TEST_F(DeviceListing, ListsEveryCompatibleDeviceAndUpdatesNothing) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V082511_00")};
  updater.devices[1].packageNewer = false;
  commandLine({L"-m", L"2", L"-l", L"1"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 0);
  EXPECT_TRUE(updater.updated.empty());
  EXPECT_THAT(output.text, HasSubstr("Compatible devices (nothing is updated):\n"
                                     "  Device  Address   Firmware         Package          Package is newer\n"
                                     "  PRN1    10.0.0.5  M612_V061511_00  M612_V082511_00  yes\n"
                                     "  PRN2    10.0.0.4  M612_V082511_00  M612_V082511_00  no\n"));
  EXPECT_EQ(installedVersion(), L"");
}

TEST_F(DeviceListing, WithEntriesListsTheNamedDevicesAndKeepsTheirProblems) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     addressedDevice(L"10.0.0.9", L"M612_V061511_00")};
  commandLine({L"-m", L"2", L"-l", L"1", L"-d", L"10.0.0.9"});
  nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 0);
  EXPECT_THAT(output.text, HasSubstr("  10.0.0.9  10.0.0.9  M612_V061511_00  M612_V082511_00  yes\n"));
  EXPECT_THAT(output.text, ::testing::Not(HasSubstr("PRN1")));

  options.getDeviceList() = {L"NOPE"};
  output = run();
  EXPECT_EQ(output.result, 25);
  EXPECT_THAT(output.text, HasSubstr("No compatible device was found."));
  EXPECT_TRUE(updater.updated.empty());
}

TEST_F(DeviceListing, NoDeviceFoundIsNoFailureOfAListing) {
  commandLine({L"-m", L"2", L"-l", L"1"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 0);
  EXPECT_THAT(output.text, HasSubstr("No compatible device was found."));
}

}  // namespace
