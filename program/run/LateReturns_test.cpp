// Devices that come back late: asked again once the grace period has passed, counted as
// updated when they report the package's version, left failed otherwise.
#include "program/run/LateReturns.h"

#include <gtest/gtest.h>

#include "Updater/UpdateCause.h"
#include "program/run/DeviceSelection.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/testing/RunFixture.h"

namespace {

using run_testing::listedDevice;
using Chosen = std::vector<std::pair<std::wstring, int32_t>>;

class LateReturns : public run_testing::RunFixture {
 protected:
  // PRN1..n fail with these causes (kUnknown: the update succeeds).
  void devices(const std::vector<int32_t>& causes) {
    updater.devices.clear();
    for (size_t i = 0; i < causes.size(); ++i) {
      const std::wstring n = std::to_wstring(i + 1);
      updater.devices.push_back(listedDevice(L"PRN" + n, L"10.0.0." + n, L"M612_V061511_00"));
      updater.devices.back().updateResult = causes[i] == update_cause::kUnknown ? 0 : 9;
      updater.devices.back().cause = causes[i];
    }
    options.clearDeviceList();
    ASSERT_TRUE(run::addAllCompatibleDevices(run));
    observer.events.clear();
    commandLine({L"-m", L"2"});
  }

  run::PassEnd pass() {
    run::DirectDeviceUpdate update(run);
    return run::runUpdatePass(run, update);
  }
};

TEST_F(LateReturns, ADeviceBackWithThePackageVersionCountsAsUpdated) {
  devices({update_cause::kUnknown, update_cause::kNotBack});
  const run::PassEnd end = pass();
  EXPECT_EQ(run.finalResult(), 14);
  ASSERT_EQ(run.awaitingReturn.size(), 1u);
  const uint32_t failedAt = clock.tickCount();
  updater.devices[1].record.currVer = L"M612_V082511_00";

  run::confirmLateReturns(run, end, 60);
  // Asked once the grace period after its failure had passed.
  EXPECT_EQ(clock.tickCount() - failedAt, 60000u);
  EXPECT_EQ(run.finalResult(), 0);
  EXPECT_EQ(observer.events.back(), "confirmed late PRN2 0");
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 1}}));
  EXPECT_TRUE(run.awaitingReturn.empty());
}

TEST_F(LateReturns, OnlyFailuresThatMayStillEndWellAreAskedAndOnlyTheLastDeviceDecides) {
  devices({update_cause::kOldVersion, update_cause::kBusy, update_cause::kNoRestart, update_cause::kUnknown});
  const run::PassEnd end = pass();
  ASSERT_EQ(run.awaitingReturn.size(), 2u);
  for (auto& device : updater.devices) device.record.currVer = L"M612_V082511_00";
  clock.advance(90000);
  const uint32_t before = clock.tickCount();
  run::confirmLateReturns(run, end, 60);
  EXPECT_EQ(clock.tickCount(), before);  // the grace period was over already
  EXPECT_EQ(observer.with("confirmed"), (std::vector<std::string>{"confirmed late PRN1 0", "confirmed late PRN3 0"}));
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 1}, {L"PRN2", 2}, {L"PRN3", 1}, {L"PRN4", 1}}));
  EXPECT_EQ(run.finalResult(), 0);

  // The last device is confirmed late, but the pass was stopped: the result stays.
  devices({update_cause::kUnknown, update_cause::kOldVersion});
  updater.devices[1].record.currVer = L"M612_V061511_00";
  pass();
  updater.devices[1].record.currVer = L"M612_V082511_00";
  run::confirmLateReturns(run, run::PassEnd::kStopped, 0);
  EXPECT_EQ(observer.events.back(), "confirmed late PRN2 0");
  EXPECT_EQ(run.finalResult(), 14);
}

TEST_F(LateReturns, ADeviceAtThePackageVersionBeforeItsUpdateCountsOnlyWhenItRestartedWithTheFirmware) {
  const std::pair<int32_t, bool> cases[] = {
      {update_cause::kNoRestart, false},
      {update_cause::kNotBack, false},
      {update_cause::kStoppedAnswering, true},
      {update_cause::kOldVersion, true},
  };
  for (const auto& [cause, confirmed] : cases) {
    SCOPED_TRACE(cause);
    devices({cause});
    // Forced, as by default: updated though it reports the package's version already.
    updater.devices[0].record.currVer = L"M612_V082511_00";
    run::confirmLateReturns(run, pass(), 0);
    EXPECT_EQ(observer.with("confirmed").size(), confirmed ? 1u : 0u);
    EXPECT_EQ(run.finalResult(), confirmed ? 0 : 14);
  }
}

TEST_F(LateReturns, ADeviceStillWithoutThePackageVersionKeepsItsFailure) {
  devices({update_cause::kOldVersion});
  const run::PassEnd end = pass();
  run::confirmLateReturns(run, end, 5);
  EXPECT_TRUE(observer.with("confirmed").empty());
  EXPECT_EQ(run.finalResult(), 14);
  EXPECT_EQ(chosen(), (Chosen{{L"PRN1", 2}}));

  // A stop request ends the grace period at once.
  devices({update_cause::kOldVersion});
  const uint32_t before = clock.tickCount();
  run.stopRequested = [] { return true; };
  run::confirmLateReturns(run, pass(), 600);
  EXPECT_EQ(clock.tickCount(), before);
}

}  // namespace
