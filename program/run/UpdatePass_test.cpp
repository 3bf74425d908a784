// The update pass: results, device statuses, skipped devices, a stop request between devices,
// and the outcomes that a mode's own DeviceUpdate can give (again, window closed, run ended).
#include "program/run/UpdatePass.h"

#include <gtest/gtest.h>

#include <deque>

#include "program/run/DeviceSelection.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/testing/RunFixture.h"

namespace {

using run_testing::listedDevice;
using Chosen = std::vector<std::pair<std::wstring, int32_t>>;

// Ends each device's update as the script says, in order; the updater is not called.
class ScriptedDeviceUpdate final : public run::DeviceUpdate {
 public:
  // The script's ends, used front first, one for each turn including turns that are run again; and
  // the names of the devices this update ran for, in order, repeats included.
  std::deque<run::DeviceUpdateEnd> ends;
  std::vector<std::wstring> updated;

  // The name is recorded before the end is taken, so a turn that asks for the same device again
  // shows up twice in `updated`.
  run::DeviceUpdateEnd run(const run::PassDevice& device) override {
    updated.push_back(device.device.getName());
    run::DeviceUpdateEnd end = ends.front();
    ends.pop_front();
    return end;
  }
};

class UpdatePass : public run_testing::RunFixture {
 protected:
  void devices(std::vector<int32_t> updateResults) {
    updater.devices.clear();
    for (size_t i = 0; i < updateResults.size(); ++i) {
      const std::wstring n = std::to_wstring(i + 1);
      updater.devices.push_back(listedDevice(L"PRN" + n, L"10.0.0." + n, L"M612_V061511_00"));
      updater.devices.back().updateResult = updateResults[i];
    }
    options.clearDeviceList();
    ASSERT_TRUE(run::addAllCompatibleDevices(run));
    observer.events.clear();
  }

  // Runs the pass through DirectDeviceUpdate, which calls the scripted updater, so updater.updated
  // and each device's updateResult apply.
  run::PassEnd directPass() {
    run::DirectDeviceUpdate update(run);
    return run::runUpdatePass(run, update);
  }
};

// Two devices per case. A device whose update returned 0 gets status 1, and any other result gets
// status 2. The last device decides: {9, 0} ends in 0 although PRN1 failed; failures 9 and 5 both
// end in 14, while 12 and 13 come through unchanged. updater.updated is cleared in each case
// because devices() does not clear it.
TEST_F(UpdatePass, TheLastHandledDeviceDecidesTheResult) {
  const struct {
    int32_t first, second, result;
    int32_t secondStatus;
  } cases[] = {
      {0, 0, 0, 1}, {9, 0, 0, 1}, {0, 9, 14, 2}, {0, 12, 12, 2}, {0, 13, 13, 2}, {0, 5, 14, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "update results " << c.first << ", " << c.second);
    devices({c.first, c.second});
    updater.updated.clear();
    commandLine({L"-m", L"2"});
    EXPECT_EQ(directPass(), run::PassEnd::kCompleted);
    EXPECT_EQ(run.finalResult(), c.result);
    EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2"}));
    EXPECT_EQ(chosen(), (Chosen{{L"PRN1", c.first == 0 ? 1 : 2}, {L"PRN2", c.secondStatus}}));
    EXPECT_EQ(observer.with("finished PRN2"), std::vector<std::string>{"finished PRN2 " + std::to_string(c.result)});
  }
}

// Each progress step becomes one event, and the starting event carries the device's version from
// before the update.
TEST_F(UpdatePass, TellsEachDeviceWithItsVersionAndProgress) {
  devices({0});
  updater.devices[0].progress = {{400, 40}, {400, 100}};
  commandLine({L"-m", L"2"});
  directPass();
  EXPECT_EQ(observer.events, (std::vector<std::string>{"starting PRN1 M612_V061511_00", "progress PRN1 40",
                                                       "progress PRN1 100", "finished PRN1 0"}));
}

// PRN2 is not older than the package, so it is not updated, keeps status 0 and counts as one
// problem; with one problem finalResult is the last result, 16. In the second half both devices
// are skipped, problems reaches 2, and finalResult gives kSeveralProblems, 17.
TEST_F(UpdatePass, UnlessForcedSkipsDevicesThatAreUpToDate) {
  devices({0, 0});
  updater.devices[1].packageNewer = false;
  commandLine({L"-m", L"2", L"-e", L"1", L"-f", L"2"});
  directPass();
  EXPECT_EQ(run.finalResult(), 16);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_EQ(observer.with("s"), (std::vector<std::string>{"starting PRN1 M612_V061511_00", "status PRN2 7", "skipped PRN2"}));
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 0}}));

  devices({0, 0});
  updater.devices[0].packageNewer = false;
  updater.devices[1].packageNewer = false;
  updater.updated.clear();
  // run is shared by both halves; without this reset, the first half's skip would be counted as
  // well.
  run.problems = 0;
  directPass();
  EXPECT_EQ(run.finalResult(), 17);
  EXPECT_TRUE(updater.updated.empty());
}

// Only mode 3 asks, once per device, and then skips PRN1; modes 1 and 2 update both devices
// without asking.
TEST_F(UpdatePass, OnlyTheWizardWithCommandLineDevicesAsksWhenUpdatesAreForced) {
  for (const wchar_t* mode : {L"1", L"2", L"3"}) {
    devices({0, 0});
    updater.devices[0].packageNewer = false;
    updater.newerQuestions = 0;
    updater.updated.clear();
    commandLine({L"-m", mode});
    directPass();
    const bool asks = std::wstring(mode) == L"3";
    EXPECT_EQ(updater.newerQuestions, asks ? 2 : 0) << "mode " << static_cast<char>(*mode);
    EXPECT_EQ(updater.updated.size(), asks ? 1u : 2u);
  }
}

// The stop check returns true once any device was updated, so it lets PRN1 through and stops
// before PRN2; the two unattempted devices are reported together and keep status 0.
TEST_F(UpdatePass, AStopRequestLeavesTheRestUnattempted) {
  devices({0, 0, 0});
  commandLine({L"-m", L"2"});
  run.stopRequested = [this] { return !updater.updated.empty(); };
  EXPECT_EQ(directPass(), run::PassEnd::kStopped);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_EQ(run.finalResult(), 14);
  EXPECT_EQ(observer.events.back(), "stopped PRN2 PRN3");
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 0}, {L"PRN3", 0}}));
}

// The kTryDeviceAgain end is reported as finished with 15 but counts nothing, so PRN1 runs again
// and succeeds; PRN2's kLastDeviceFailed then gives the run's result 14 and status 2.
TEST_F(UpdatePass, AModesOwnUpdateCanAskForTheSameDeviceAgain) {
  devices({0, 0});
  commandLine({L"-m", L"1"});
  ScriptedDeviceUpdate update;
  update.ends = {{result::kTryDeviceAgain, 13, false}, {result::kSuccess, 0, false}, {result::kLastDeviceFailed, 9, false}};
  EXPECT_EQ(run::runUpdatePass(run, update), run::PassEnd::kCompleted);
  EXPECT_EQ(update.updated, (std::vector<std::wstring>{L"PRN1", L"PRN1", L"PRN2"}));
  EXPECT_EQ(observer.with("finished"), (std::vector<std::string>{"finished PRN1 15", "finished PRN1 0", "finished PRN2 14"}));
  EXPECT_EQ(run.finalResult(), 14);
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 2}}));
}

// An end whose third field is true stops the pass at PRN1 with no finished event and no status,
// and PRN2 never runs.
TEST_F(UpdatePass, AClosedWindowOrAnEndedRunStopsThePassAtOnce) {
  devices({0, 0});
  commandLine({L"-m", L"1"});
  ScriptedDeviceUpdate update;
  update.ends = {{result::kSuccess, 0, true}};
  EXPECT_EQ(run::runUpdatePass(run, update), run::PassEnd::kEndedByUser);
  EXPECT_TRUE(observer.with("finished").empty());
  // The device whose update window was closed keeps no status.
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 0}, {L"PRN2", 0}}));

  // The second half uses the same list and update object, so `updated` still holds the first
  // half's PRN1.
  observer.events.clear();
  update.ends = {{result::kSuccess, 0, false}};
  // Ends the run after every device except the last, so the pass stops after PRN1, whose success
  // is kept as status 1.
  observer.afterDevice = [](const run::PassDevice& device, const run::DeviceUpdateEnd&) {
    return device.last() ? run::PassControl::kContinue : run::PassControl::kEndRun;
  };
  EXPECT_EQ(run::runUpdatePass(run, update), run::PassEnd::kEndedByUser);
  EXPECT_EQ(update.updated, (std::vector<std::wstring>{L"PRN1", L"PRN1"}));
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 0}}));
}

}  // namespace
