#pragma once
// Passes every report on to one observer, one at a time, from whichever thread reports: the
// observers of a mode are not made for two reports at once. It keeps which devices are running,
// so that a run that must end at once can still tell how they ended (endAtOnce); from then on
// every report is dropped, since the process is about to end under the devices' workers.
// The lock is held while the observer runs: observers that may wait (an output, a database) do
// so on threads of their own, never in a report.
#include <functional>
#include <map>
#include <mutex>

#include "program/run/RunObserver.h"

namespace run {

class SerialObserver final : public RunObserver {
 public:
  explicit SerialObserver(RunObserver& observer) : observer_(observer) {}

  void searchStarted(bool forEntries) override;
  void entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) override;
  void entryNotFound(const std::wstring& entry, int32_t code) override;
  void statusLineWanted(const std::wstring& device, int32_t code) override;
  void deviceSkipped(const PassDevice& device) override;
  void deviceStarting(const PassDevice& device) override;
  void deviceProgress(const PassDevice& device, int32_t percent) override;
  PassControl deviceFinished(const PassDevice& device, const DeviceUpdateEnd& end) override;
  void deviceConfirmedLate(const PassDevice& device, const DeviceUpdateEnd& end) override;
  void passStopped(const std::vector<JEXDevice>& notAttempted) override;

  // Runs `step` one at a time with the reports (not at all once the run was ended at once): for
  // what a mode shows outside the reports.
  void inTurn(const std::function<void()>& step) { locked(step); }
  // Tells every running device's end as `end`, then runs `afterwards` (still one at a time with
  // the reports); every later report is dropped.
  void endAtOnce(const DeviceUpdateEnd& end, const std::function<void()>& afterwards);

 private:
  template <class Report>
  void locked(Report&& report) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!ended_) report();
  }

  RunObserver& observer_;
  std::mutex mutex_;
  // The devices between deviceStarting and deviceFinished, by index.
  std::map<int32_t, PassDevice> running_;
  bool ended_ = false;
};

}  // namespace run
