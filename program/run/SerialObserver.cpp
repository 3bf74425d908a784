/*
 * Sends each report through locked, so the wrapped observer is called under one mutex, one report
 * at a time, and not at all once endAtOnce has run.
 */
#include "program/run/SerialObserver.h"

namespace run {

void SerialObserver::searchStarted(bool forEntries) { locked([&] { observer_.searchStarted(forEntries); }); }

void SerialObserver::entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) {
  locked([&] { observer_.entryUnfit(entry, device, status); });
}

void SerialObserver::entryNotFound(const std::wstring& entry, int32_t code) {
  locked([&] { observer_.entryNotFound(entry, code); });
}

void SerialObserver::statusLineWanted(const std::wstring& device, int32_t code) {
  locked([&] { observer_.statusLineWanted(device, code); });
}

void SerialObserver::deviceSkipped(const PassDevice& device) { locked([&] { observer_.deviceSkipped(device); }); }

void SerialObserver::deviceStarting(const PassDevice& device) {
  locked([&] {
    // The device is recorded before it is reported, so endAtOnce can still tell its end if the run
    // must stop.
    running_[device.index] = device;
    observer_.deviceStarting(device);
  });
}

void SerialObserver::deviceProgress(const PassDevice& device, int32_t percent) {
  locked([&] { observer_.deviceProgress(device, percent); });
}

PassControl SerialObserver::deviceFinished(const PassDevice& device, const DeviceUpdateEnd& end) {
  PassControl control = PassControl::kContinue;
  locked([&] {
    // Removed first, so a device that has finished is never reported again by endAtOnce.
    running_.erase(device.index);
    control = observer_.deviceFinished(device, end);
  });
  return control;
}

void SerialObserver::deviceConfirmedLate(const PassDevice& device, const DeviceUpdateEnd& end) {
  locked([&] { observer_.deviceConfirmedLate(device, end); });
}

void SerialObserver::passStopped(const std::vector<JEXDevice>& notAttempted) {
  locked([&] { observer_.passStopped(notAttempted); });
}

void SerialObserver::endAtOnce(const DeviceUpdateEnd& end, const std::function<void()>& afterwards) {
  locked([&] {
    // The observer is called directly because the mutex is already held here; going through locked
    // would deadlock. The observers' answers are ignored. ended_ is set only after `afterwards`,
    // which therefore still runs.
    for (const auto& [index, device] : running_) observer_.deviceFinished(device, end);
    running_.clear();
    afterwards();
    ended_ = true;
  });
}

}  // namespace run
