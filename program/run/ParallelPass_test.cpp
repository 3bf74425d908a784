// The parallel pass: the same decisions and result as the sequential pass whatever the number
// of workers, devices really updated at once on updaters of their own, and a stop request that
// lets the running devices finish.
#include "program/run/ParallelPass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "program/run/DeviceSelection.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/testing/RunFixture.h"

namespace {

using run_testing::FakeUpdater;
using run_testing::listedDevice;

class ParallelPass : public run_testing::RunFixture {
 protected:
  // Devices PRN1... with these update results; a negative one is a device already up to date.
  void devices(const std::vector<int32_t>& updateResults) {
    // The fixture is reused across loops and worker counts, so each call resets the device list,
    // the events, the updater's record, result and problems.
    updater.devices.clear();
    for (size_t i = 0; i < updateResults.size(); ++i) {
      const std::wstring n = std::to_wstring(i + 1);
      updater.devices.push_back(listedDevice(L"PRN" + n, L"10.0.0." + n, L"M612_V061511_00"));
      // A negative entry becomes result 0 with packageNewer false, so the device is skipped rather
      // than updated.
      updater.devices.back().updateResult = std::max(updateResults[i], 0);
      updater.devices.back().packageNewer = updateResults[i] >= 0;
    }
    options.clearDeviceList();
    ASSERT_TRUE(run::addAllCompatibleDevices(run));
    observer.events.clear();
    updater.updated.clear();
    run.result = 0;
    run.problems = 0;
  }

  // Further updaters are copies of the fixture's scripted one; what each copy updated is kept
  // in `made`, since the pass destroys its updaters when it ends.
  run::UpdaterFactory copies() {
    return [this]() -> std::unique_ptr<IUpdater> {
      std::lock_guard<std::mutex> guard(madeMutex);
      // `available` caps how many copies are made. With 0, every call answers null and the pass
      // runs on the fixture's updater alone.
      if (made.size() >= available) return nullptr;
      auto copy = std::make_unique<FakeUpdater>(updater);
      // k is fixed before the slot is added, so each copy records into its own entry of made.
      const size_t k = made.size();
      made.emplace_back();
      // The fixture's duringUpdate is captured when the copy is made, so a test must set it before
      // the pass starts.
      copy->duringUpdate = [this, k, inner = updater.duringUpdate](const std::wstring& name) {
        {
          std::lock_guard<std::mutex> guard(madeMutex);
          made[k].push_back(name);
        }
        if (inner) inner(name);
      };
      return copy;
    };
  }

  std::set<std::wstring> updatedByAll() const {
    std::set<std::wstring> all(updater.updated.begin(), updater.updated.end());
    for (const std::vector<std::wstring>& copy : made) all.insert(copy.begin(), copy.end());
    return all;
  }

  // The order of events depends on the threads, so events are compared as sorted lists.
  std::vector<std::string> sorted(std::vector<std::string> events) {
    std::sort(events.begin(), events.end());
    return events;
  }

  std::mutex madeMutex;
  std::vector<std::vector<std::wstring>> made;
  size_t available = 64;
};

TEST_F(ParallelPass, DecidesAsTheSequentialPassWhateverTheNumberOfWorkers) {
  // Each fleet is run first by the sequential pass; its result, statuses and sorted events are the
  // baseline for every worker count.
  const std::vector<std::vector<int32_t>> fleets = {
      {0, 0, 0}, {0, 9, 0}, {0, 0, 9}, {13, 0, 12}, {0, -1, 0}, {-1, 0, -1, 0}, {9, 0, -1}, {0, 0, 0, 0, 0, 5},
  };
  for (const std::vector<int32_t>& fleet : fleets) {
    devices(fleet);
    commandLine({L"-m", L"2", L"-f", L"2"});
    run::DirectDeviceUpdate direct(run);
    ASSERT_EQ(run::runUpdatePass(run, direct), run::PassEnd::kCompleted);
    const int32_t sequentialResult = run.finalResult();
    const auto sequentialStatuses = chosen();
    const auto sequentialEvents = sorted(observer.events);

    // 16 is more than any fleet, so the clamp to the number of devices is exercised as well.
    for (int32_t workers : {1, 2, 4, 16}) {
      SCOPED_TRACE(testing::Message() << "fleet of " << fleet.size() << ", workers " << workers << ", last "
                                      << fleet.back());
      devices(fleet);
      EXPECT_EQ(run::runParallelPass(run, workers, copies()), run::PassEnd::kCompleted);
      EXPECT_EQ(run.finalResult(), sequentialResult);
      EXPECT_EQ(chosen(), sequentialStatuses);
      EXPECT_EQ(sorted(observer.events), sequentialEvents);
      // made is cleared because each pass starts its copies at index 0 again.
      made.clear();
    }
  }
}

TEST_F(ParallelPass, UpdatesDevicesAtOnceEachOnAnUpdaterOfItsOwn) {
  devices({0, 0, 0, 0});
  commandLine({L"-m", L"2"});
  // Every update waits inside the updater until all four are inside: only four at once pass.
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  std::atomic<bool> allMet{true};
  // Every update blocks until four are inside at once. If one times out after 20 seconds, allMet
  // becomes false, so passing proves that four updates overlapped.
  updater.duringUpdate = [&](const std::wstring&) {
    std::unique_lock<std::mutex> lock(mutex);
    ++inside;
    changed.notify_all();
    if (!changed.wait_for(lock, std::chrono::seconds(20), [&] { return inside == 4; })) allMet = false;
  };
  EXPECT_EQ(run::runParallelPass(run, 4, copies()), run::PassEnd::kCompleted);
  EXPECT_TRUE(allMet);
  // Four workers means the fixture's updater plus three copies, each updating exactly one device.
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(updater.updated.size(), 1u);
  for (const std::vector<std::wstring>& copy : made) EXPECT_EQ(copy.size(), 1u);
  EXPECT_EQ(updatedByAll(), (std::set<std::wstring>{L"PRN1", L"PRN2", L"PRN3", L"PRN4"}));
  EXPECT_EQ(run.finalResult(), 0);
}

TEST_F(ParallelPass, NeverMoreWorkersThanDevicesAndFewerWhenNoUpdaterCanBeMade) {
  devices({0, 0});
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run::runParallelPass(run, 16, copies()), run::PassEnd::kCompleted);
  // Two devices with 16 workers asked for give one copy, so only two workers run.
  EXPECT_EQ(made.size(), 1u);

  devices({0, 9, 0});
  made.clear();
  available = 0;
  EXPECT_EQ(run::runParallelPass(run, 3, copies()), run::PassEnd::kCompleted);
  EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2", L"PRN3"}));
  // With no copies, all three devices run in list order on the one updater. The failure of PRN2
  // does not decide the result, because the last device succeeded.
  EXPECT_EQ(run.finalResult(), 0);
}

TEST_F(ParallelPass, AStopRequestLetsTheRunningDevicesFinishAndStartsNoOther) {
  devices({0, 0, 0, 0, 0});
  commandLine({L"-m", L"2"});
  // Both workers are inside their first update when the stop comes.
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  std::atomic<bool> stop{false};
  // The stop is raised only once both workers are inside their first update, so the next take by
  // either worker sees it.
  updater.duringUpdate = [&](const std::wstring&) {
    std::unique_lock<std::mutex> lock(mutex);
    ++inside;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return inside >= 2; });
    stop = true;
  };
  run.stopRequested = [&] { return stop.load(); };
  EXPECT_EQ(run::runParallelPass(run, 2, copies()), run::PassEnd::kStopped);
  EXPECT_EQ(updatedByAll(), (std::set<std::wstring>{L"PRN1", L"PRN2"}));
  EXPECT_EQ(observer.events.back(), "stopped PRN3 PRN4 PRN5");
  // The pass stopped, so finalResult is 14 even though both started devices succeeded, and the
  // devices never taken keep status 0.
  EXPECT_EQ(run.finalResult(), 14);
  EXPECT_EQ(chosen(), (std::vector<std::pair<std::wstring, int32_t>>{
                          {L"PRN1", 1}, {L"PRN2", 1}, {L"PRN3", 0}, {L"PRN4", 0}, {L"PRN5", 0}}));
}

}  // namespace
