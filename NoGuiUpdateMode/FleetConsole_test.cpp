// The console while devices are updated at once: in a pipe one whole line per event with the
// device first, on a terminal the running devices' lines redrawn below what scrolls.
#include <gtest/gtest.h>

#include <sstream>

#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class FleetConsole : public nogui_testing::NonInteractiveRunFixture {
 protected:
  void threeDevices() {
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                       listedDevice(L"PRN3", L"10.0.0.3", L"M612_V061511_00")};
    for (auto& device : updater.devices) device.progress = {{1500, 30}, {1500, 60}, {1500, 99}};
    updater.devices[1].updateResult = 9;
    updater.devices[2].packageNewer = false;
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }
};

TEST_F(FleetConsole, InAPipeEveryDeviceLineStartsWithTheDevice) {
  threeDevices();
  commandLine({L"-m", L"2", L"-f", L"2"});
  const nogui_testing::RunOutput output = run(false, parallel(3));
  EXPECT_EQ(output.result, 16);
  EXPECT_THAT(output.text, HasSubstr("PRN1: Device 1 of 3 started (firmware M612_V061511_00, package M612_V082511_00)\n"));
  EXPECT_THAT(output.text, HasSubstr("PRN1: progress 30% ("));
  EXPECT_THAT(output.text, HasSubstr("PRN1: Updated in 0:"));
  EXPECT_THAT(output.text, HasSubstr("PRN2: Failed: the update did not complete (after 0:"));
  EXPECT_THAT(output.text, HasSubstr("PRN3: Skipped: already up to date (firmware M612_V061511_00, package M612_V082511_00).\n"));
  EXPECT_EQ(output.text.find('\x1b'), std::string::npos);
  // Between the search and the summary, nothing but device lines.
  const std::vector<std::string> all = lines(output.text);
  const auto first = std::find(all.begin(), all.end(), "Looking for compatible devices...");
  const auto summary = std::find(all.begin(), all.end(), "Summary:");
  ASSERT_TRUE(first != all.end() && summary != all.end()) << output.text;
  for (auto line = first + 1; line != summary; ++line) EXPECT_EQ(line->rfind("PRN", 0), 0u) << *line;
  EXPECT_THAT(output.text, HasSubstr("  PRN2    M612_V061511_00  not confirmed    Failed\n"));
}

TEST_F(FleetConsole, OnATerminalTheRunningDevicesAreRedrawnBelowTheirEvents) {
  threeDevices();
  commandLine({L"-m", L"2"});
  const nogui_testing::RunOutput output = run(true, parallel(2));
  EXPECT_EQ(output.result, 0);
  // A running line, erased (up and clear) before the next event scrolls above it.
  EXPECT_THAT(output.text, HasSubstr("  PRN1                     starting   [....................]   0%  0:00\n"));
  EXPECT_THAT(output.text, HasSubstr("\x1b[1A\r\x1b[J"));
  EXPECT_THAT(output.text, HasSubstr("PRN3: Updated in 0:"));
  // Once every device has ended, no running line is left.
  const size_t summary = output.text.find("Summary:");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_EQ(output.text.find("[", summary), std::string::npos);
}

TEST_F(FleetConsole, WithOneDeviceAtATimeTheConsoleIsAsBefore) {
  threeDevices();
  commandLine({L"-m", L"2", L"-f", L"2"});
  const nogui_testing::RunOutput sequential = run(false);
  const nogui_testing::RunOutput single = run(false, parallel(1));
  EXPECT_EQ(single.text, sequential.text);
  EXPECT_THAT(single.text, HasSubstr("Device 1 of 3: PRN1 (firmware M612_V061511_00, package M612_V082511_00)\n"));
}

}  // namespace
