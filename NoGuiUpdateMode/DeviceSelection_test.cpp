// Which devices a run takes: the "-d" entries resolved as the wizard resolves its command line,
// or every compatible device the search finds.
#include "NoGuiUpdateMode/DeviceSelection.h"

#include <gtest/gtest.h>

#include "NoGuiUpdateMode/testing/RunFixture.h"

namespace {

using nogui_testing::addressedDevice;
using nogui_testing::listedDevice;
using ::testing::HasSubstr;
using ::testing::Not;

class DeviceSelection : public nogui_testing::RunFixture {};

struct ResolutionCase {
  const char* what;
  std::wstring entries;
  int32_t result;
  std::vector<std::wstring> updated;
  std::vector<std::string> statusLines;
};

TEST_F(DeviceSelection, ResolvesEachEntryAndReportsWhatItFound) {
  const ResolutionCase cases[] = {
      {"a name", L"PRN1", 0, {L"PRN1"}, {}},
      {"a port name", L"10.0.0.5:9716", 0, {L"PRN1"}, {}},
      {"an address of a listed device", L"10.0.0.5", 0, {L"PRN1"}, {}},
      {"a typed address", L"10.0.0.9", 0, {L"10.0.0.9"}, {}},
      {"blanks around a name", L" PRN1 ", 0, {L"PRN1"}, {}},
      {"nothing answers at an address", L"10.0.0.7", 24, {},
       {"Device: 10.0.0.7, Result: Failure, ErrorCode: ErrorIPNoPrinter"}},
      {"another model answers at an address", L"10.0.0.8", 24, {},
       {"Device: 10.0.0.8, Result: Failure, ErrorCode: ErrorIPWrongPrinter"}},
      {"a name that matches nothing", L"NOPE", 25, {}, {"Device: NOPE, Result: Failure, ErrorCode: Miscellaneous Error"}},
      {"a network device that does not fit", L"10.0.0.6", 18, {},
       {"Device: 10.0.0.6, Result: Failure, ErrorCode: ErrorIPWrongPrinter"}},
      {"a listed device that does not fit", L"PRN2", 19, {},
       {"Device: PRN2, Result: Failure, ErrorCode: Miscellaneous Error"}},
      {"the last entry decides", L"NOPE,PRN1", 0, {L"PRN1"},
       {"Device: NOPE, Result: Failure, ErrorCode: Miscellaneous Error"}},
      {"two problems", L"NOPE,PRN1,10.0.0.7", 17, {L"PRN1"},
       {"Device: NOPE, Result: Failure, ErrorCode: Miscellaneous Error",
        "Device: 10.0.0.7, Result: Failure, ErrorCode: ErrorIPNoPrinter"}},
      // Each unmatched address reports its own search status, not that of an address found
      // earlier; the update of the device found comes last and decides the result.
      {"a found address before an unmatched one", L"10.0.0.9,10.0.0.8", 0, {L"10.0.0.9"},
       {"Device: 10.0.0.8, Result: Failure, ErrorCode: ErrorIPWrongPrinter"}},
  };
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.what);
    updater = {};
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                       addressedDevice(L"10.0.0.6", L"M612_V061511_00"),
                       addressedDevice(L"10.0.0.9", L"M612_V061511_00")};
    updater.devices[1].compatible = false;
    updater.devices[1].incompatibleStatus = 10;
    updater.devices[2].compatible = false;
    updater.devices[2].incompatibleStatus = 3;
    updater.addressStatus = {{L"10.0.0.6", 1}, {L"10.0.0.8", 3}, {L"10.0.0.9", 1}};
    options.getDeviceList().clear();
    commandLine({L"-m", L"2", L"-e", L"1", L"-d", c.entries});

    const nogui_testing::RunOutput output = run();
    EXPECT_EQ(output.result, c.result);
    EXPECT_EQ(updater.updated, c.updated);
    std::vector<std::string> statusLines;
    std::istringstream lines(output.text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Device: ", 0) == 0) statusLines.push_back(line);
    }
    EXPECT_EQ(statusLines, c.statusLines) << output.text;
    EXPECT_EQ(updater.openLists, 0);
  }
}

TEST_F(DeviceSelection, SearchesOnceWithTheEntriesThatAreAddresses) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00")};
  commandLine({L"-m", L"2", L"-d", L"PRN1,10.0.0.7,http://10.0.0.8:9000, 10.0.0.9,host.example"});
  run();
  ASSERT_EQ(updater.searches.size(), 1u);
  EXPECT_EQ(updater.searches[0], (std::vector<std::wstring>{L"10.0.0.7", L"http://10.0.0.8:9000"}));
}

TEST_F(DeviceSelection, WithoutStatusLinesNothingButTheConsoleTellsOfProblems) {
  commandLine({L"-m", L"2", L"-d", L"NOPE,10.0.0.7"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 17);
  EXPECT_THAT(output.text, Not(HasSubstr("Device: NOPE")));
  EXPECT_THAT(output.text, HasSubstr("NOPE: no device of this name was found."));
  EXPECT_THAT(output.text, HasSubstr("10.0.0.7: no printer answers at this address."));
}

TEST_F(DeviceSelection, WithoutEntriesTakesEveryCompatibleDeviceTheSearchFinds) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                     addressedDevice(L"10.0.0.9", L"M612_V061511_00")};
  commandLine({L"-m", L"2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 0);
  EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2"}));
  ASSERT_EQ(updater.searches.size(), 1u);
}

TEST_F(DeviceSelection, WithoutEntriesAndWithoutDevicesSaysSoAndEndsWith25) {
  commandLine({L"-m", L"2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 25);
  EXPECT_THAT(output.text, HasSubstr("No compatible device was found."));
  EXPECT_EQ(installedVersion(), L"");
}

TEST_F(DeviceSelection, DisplayNameFollowsTheDeviceType) {
  JEXDevice device;
  device.name = L"name";
  device.portName = L"port";
  device.ipAddress = L"address";
  const std::pair<int32_t, std::wstring> cases[] = {{1, L"address"}, {3, L"name"}, {4, L"port"}, {0, L"name"}};
  for (const auto& [type, shown] : cases) {
    device.type = type;
    EXPECT_EQ(nogui::displayName(device), shown) << "type " << type;
  }
}

}  // namespace
