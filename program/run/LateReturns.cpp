#include "program/run/LateReturns.h"

#include <algorithm>
#include <string>

#include "Common/JEXOptions.h"
#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"
#include "platform/Clock.h"
#include "program/run/RunObserver.h"

namespace run {

namespace {

// The grace period is waited in turns, so that a stop request ends it soon.
constexpr uint32_t kWaitTurnMs = 500;

// A device that reports the package's version now took its firmware when it reported another one
// before, or when its update saw it restart with the firmware; one that was at the package's
// version already and never restarted may have taken nothing.
bool tookFirmware(const PassDevice& device, const DeviceUpdateEnd& end, const std::wstring& packageVersion) {
  const bool wasAnother = !device.oldVersion.empty() && device.oldVersion != packageVersion;
  return wasAnother || update_cause::restartedAfterFirmware(end.cause);
}

}  // namespace

uint32_t lateReturnWaitMs(const UpdateRun& run, uint32_t graceSeconds) {
  const uint32_t now = platform::clock().tickCount();
  uint32_t wait = 0;
  for (const UpdateRun::AwaitingReturn& awaited : run.awaitingReturn) {
    const uint32_t since = now - awaited.endedTick;
    const uint32_t grace = graceSeconds * 1000;
    if (since < grace) wait = std::max(wait, grace - since);
  }
  return wait;
}

void confirmLateReturns(UpdateRun& run, PassEnd passEnd, uint32_t graceSeconds) {
  if (run.awaitingReturn.empty()) return;
  run.trace.logMessage(L"Devices that may come back late=" + std::to_wstring(run.awaitingReturn.size()));
  for (uint32_t left = lateReturnWaitMs(run, graceSeconds); left > 0 && !run.stopRequested();
       left = lateReturnWaitMs(run, graceSeconds)) {
    platform::clock().sleep(std::min(left, kWaitTurnMs));
  }
  std::wstring packageVersion;
  run.updater.getPackageVersionString(&run.options, packageVersion);
  for (const UpdateRun::AwaitingReturn& awaited : run.awaitingReturn) {
    const PassDevice& device = awaited.device;
    std::wstring version;
    run.updater.getDeviceVersionString(&run.options, device.index, version);
    if (version.empty() || version != packageVersion) {
      run.trace.logMessage(L"Still not at the package version: device=" + device.device.getName() + L" version=" + version);
      continue;
    }
    if (!tookFirmware(device, awaited.end, packageVersion)) {
      run.trace.logMessage(L"At the package version as before its update: device=" + device.device.getName());
      continue;
    }
    run.trace.logMessage(L"Confirmed late: device=" + device.device.getName());
    run.options.setDeviceStatusAt(static_cast<uint32_t>(device.index), device_status::kUpdated);
    DeviceUpdateEnd end = awaited.end;
    end.result = result::kSuccess;
    if (passEnd == PassEnd::kCompleted && device.last()) run.result = result::kSuccess;
    run.observer.deviceConfirmedLate(device, end);
  }
  run.awaitingReturn.clear();
}

}  // namespace run
