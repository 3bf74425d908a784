// Which devices a run takes: the command line's entries resolved one by one, or every
// compatible device that a search finds.
#include "program/run/DeviceSelection.h"

#include <gtest/gtest.h>

#include "program/run/DeviceName.h"
#include "program/run/testing/RunFixture.h"

namespace {

using run_testing::addressedDevice;
using run_testing::listedDevice;

// Uses the run fixture's updater fake, options record, observer and run as they are.
class DeviceSelection : public run_testing::RunFixture {};

// One command-line case. `entries` is the comma-separated text given to -d, `result` is the
// expected finalResult, and `chosen` holds the names of the devices added, in list order.
struct ResolutionCase {
  const char* what;
  std::wstring entries;
  int32_t result;
  std::vector<std::wstring> chosen;
  // What the observer heard after the search began: problems and status lines.
  std::vector<std::string> reports;
};

// The codes in this table are expected final results. The "two problems" case expects 17, not
// either entry's own code, and the case after it shows that a later valid entry does not clear an
// earlier problem.
TEST_F(DeviceSelection, ResolvesEachEntryAndReportsWhatItFound) {
  const ResolutionCase cases[] = {
      {"a name", L"PRN1", 0, {L"PRN1"}, {}},
      {"a port name", L"10.0.0.5:9716", 0, {L"PRN1"}, {}},
      {"an address of a listed device", L"10.0.0.5", 0, {L"PRN1"}, {}},
      {"a typed address", L"10.0.0.9", 0, {L"10.0.0.9"}, {}},
      {"blanks around a name", L" PRN1 ", 0, {L"PRN1"}, {}},
      {"nothing answers at an address", L"10.0.0.7", 24, {}, {"status 10.0.0.7 2", "not found 10.0.0.7 2"}},
      {"another model answers at an address", L"10.0.0.8", 24, {}, {"status 10.0.0.8 3", "not found 10.0.0.8 3"}},
      {"a name that matches nothing", L"NOPE", 25, {}, {"status NOPE 9", "not found NOPE 9"}},
      {"a network device that does not fit", L"10.0.0.6", 18, {}, {"status 10.0.0.6 3", "unfit 10.0.0.6 3"}},
      {"a listed device that does not fit", L"PRN2", 19, {}, {"status PRN2 10", "unfit PRN2 10"}},
      {"the last entry decides", L"NOPE,PRN1", 0, {L"PRN1"}, {"status NOPE 9", "not found NOPE 9"}},
      {"two problems", L"NOPE,PRN1,10.0.0.7", 17, {L"PRN1"},
       {"status NOPE 9", "not found NOPE 9", "status 10.0.0.7 2", "not found 10.0.0.7 2"}},
      // Each unmatched address reports its own search status, not that of an address found earlier.
      {"a found address before an unmatched one", L"10.0.0.9,10.0.0.8", 24, {L"10.0.0.9"},
       {"status 10.0.0.8 3", "not found 10.0.0.8 3"}},
      // Entries that name one printer, however written, make it one device, in the first one's place.
      {"a listed printer named four ways", L"PRN1,10.0.0.5,http://10.0.0.5, 10.0.0.5 ", 0, {L"PRN1"}, {}},
      {"a typed address written four ways", L"10.0.0.9,http://10.0.0.9,10.0.0.9:9716,10.9", 0, {L"10.0.0.9"}, {}},
      {"a printer named again after another", L"10.0.0.9,PRN1,10.0.0.9", 0, {L"10.0.0.9", L"PRN1"}, {}},
      {"the same address on another port is not the same printer", L"10.0.0.9,10.0.0.9:9000", 24, {L"10.0.0.9"},
       {"status 10.0.0.9:9000 2", "not found 10.0.0.9:9000 2"}},
  };
  // Every case resets the updater fake, both device lists, the observer's events and the problem
  // count, so nothing carries over from the previous case.
  for (const ResolutionCase& c : cases) {
    SCOPED_TRACE(c.what);
    updater = {};
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                       addressedDevice(L"10.0.0.6", L"M612_V061511_00"),
                       addressedDevice(L"10.0.0.9", L"M612_V061511_00")};
    updater.devices[1].compatible = false;
    updater.devices[1].incompatibleStatus = compatibility_status::kWrongModel;
    updater.devices[2].compatible = false;
    updater.devices[2].incompatibleStatus = compatibility_status::kWrongModelAtAddress;
    updater.addressStatus = {{L"10.0.0.6", 1}, {L"10.0.0.8", 3}, {L"10.0.0.9", 1}};
    options.clearDeviceList();
    options.getDeviceList().clear();
    observer.events.clear();
    run.problems = 0;
    // -e 1 turns on status lines; without it (see StatusLinesOnlyWhenAskedFor) only the not-found
    // and unfit reports are heard.
    commandLine({L"-m", L"3", L"-e", L"1", L"-d", c.entries});

    run::resolveCommandLineDevices(run);
    EXPECT_EQ(run.finalResult(), c.result);
    std::vector<std::wstring> names;
    // Only the chosen devices' names are compared; their statuses are ignored here.
    for (const auto& [name, status] : chosen()) names.push_back(name);
    EXPECT_EQ(names, c.chosen);
    ASSERT_FALSE(observer.events.empty());
    // The first event is the search begun with entries; everything after it is what resolving the
    // entries reported.
    EXPECT_EQ(observer.events.front(), "search entries");
    EXPECT_EQ(std::vector<std::string>(observer.events.begin() + 1, observer.events.end()), c.reports);
    // No device list is left open: the search's list was given back to the updater.
    EXPECT_EQ(updater.openLists, 0);
  }
}

TEST_F(DeviceSelection, SearchesOnceWithTheEntriesThatAreAddresses) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00")};
  commandLine({L"-m", L"3", L"-d", L"PRN1,10.0.0.7,http://10.0.0.8:9000, 10.0.0.9,host.example"});
  run::resolveCommandLineDevices(run);
  ASSERT_EQ(updater.searches.size(), 1u);
  EXPECT_EQ(updater.searches[0], (std::vector<std::wstring>{L"10.0.0.7", L"http://10.0.0.8:9000"}));
  // An entry that reads as an address only once trimmed was never searched for: nothing answered there.
  EXPECT_EQ(observer.with("not found 10.0.0.9"), std::vector<std::string>{"not found 10.0.0.9 2"});
}

// Without -e, problems are still reported and counted, but no status line is requested.
TEST_F(DeviceSelection, StatusLinesOnlyWhenAskedFor) {
  commandLine({L"-m", L"3", L"-d", L"NOPE,10.0.0.7"});
  run::resolveCommandLineDevices(run);
  EXPECT_EQ(run.finalResult(), 17);
  EXPECT_TRUE(observer.with("status").empty());
  EXPECT_EQ(observer.with("not found"), (std::vector<std::string>{"not found NOPE 9", "not found 10.0.0.7 2"}));
}

// Only the two listed devices are expected, since this search is given no addresses. Each is added
// with status 0.
TEST_F(DeviceSelection, WithoutEntriesTakesEveryCompatibleDeviceTheSearchFinds) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                     addressedDevice(L"10.0.0.9", L"M612_V061511_00")};
  EXPECT_TRUE(run::addAllCompatibleDevices(run));
  EXPECT_EQ(chosen(), (std::vector<std::pair<std::wstring, int32_t>>{{L"PRN1", 0}, {L"PRN2", 0}}));
  EXPECT_EQ(observer.events, std::vector<std::string>{"search all"});
  ASSERT_EQ(updater.searches.size(), 1u);
  EXPECT_EQ(updater.openLists, 0);

  // With no devices found, nothing is added and the result is false.
  updater.devices.clear();
  options.clearDeviceList();
  EXPECT_FALSE(run::addAllCompatibleDevices(run));
}

TEST_F(DeviceSelection, DisplayNameFollowsTheDeviceType) {
  JEXDevice device;
  device.name = L"name";
  device.portName = L"port";
  device.ipAddress = L"address";
  // Type 1 shows the address and type 4 the port name; types 3 and 0 fall back to the name.
  const std::pair<int32_t, std::wstring> cases[] = {{1, L"address"}, {3, L"name"}, {4, L"port"}, {0, L"name"}};
  for (const auto& [type, shown] : cases) {
    device.type = type;
    EXPECT_EQ(run::displayName(device), shown) << "type " << type;
  }
}

}  // namespace
