#include "program/run/UpdatePass.h"

#include <string>
#include <vector>

#include "Common/CmdLineOpts.h"
#include "Common/JEXOptions.h"
#include "Updater/IUpdater.h"
#include "program/gui/StatusMessenger.h"
#include "program/run/DeviceName.h"
#include "program/run/RunObserver.h"

namespace jexrun {

namespace {

// Every device from `first` on is left out.
void stopBefore(UpdateRun& run, int32_t first, int32_t count) {
  std::vector<JEXDevice> notAttempted;
  for (int32_t i = first; i < count; ++i) {
    JEXDevice device;
    run.options.getDeviceAt(static_cast<uint32_t>(i), device);
    notAttempted.push_back(device);
  }
  run.trace.logMessage(L"Interrupted; devices not attempted=" + std::to_wstring(count - first));
  run.result = result::kLastDeviceFailed;
  run.observer.passStopped(notAttempted);
}

}  // namespace

PassEnd runUpdatePass(UpdateRun& run, DeviceUpdate& update) {
  const int32_t count = run.options.getDevListSize();
  // App mode 3 always asks; the other modes only when the command line switched forcing off.
  const bool checkNewer = !run.options.getForceMode() || run.options.getAppMode() == app_mode::kWizardWithDevices;
  int32_t i = 0;
  while (i < count) {
    if (run.stopRequested()) {
      stopBefore(run, i, count);
      return PassEnd::kStopped;
    }
    PassDevice current;
    current.index = i;
    current.count = count;
    if (run.options.getDeviceAt(static_cast<uint32_t>(i), current.device) != 0) {
      run.trace.logMessage(L"Unable to retrieve device from list! device=" + current.device.getName());
      run.result = result::kIndexOutOfRange;
      return PassEnd::kDeviceUnreadable;
    }
    const std::wstring name = current.device.getName();
    current.shownName = displayName(current.device);
    run.result = result::kSuccess;
    run.trace.logMessage(L"Device to update...device=" + name);

    if (checkNewer) {
      run.trace.logMessage(L"Forced mode off.  Check if package is newer for device=" + name);
      if (!run.updater.isPackageNewerThanDevice(&run.options, i)) {
        current.oldVersion = current.device.getCurrVer();
        if (run.options.getErrors()) run.observer.statusLineWanted(name, status_code::kAlreadyUpToDate);
        run.trace.logMessage(L"Update not attempted, device already up to date. device=" + name);
        ++run.problems;
        run.result = result::kAlreadyUpToDate;
        run.observer.deviceSkipped(current);
        ++i;
        continue;
      }
    }

    run.updater.getDeviceVersionString(&run.options, i, current.oldVersion);
    run.observer.deviceStarting(current);
    run.trace.logMessage(L"Begin updating device=" + name + L" list number=" + std::to_wstring(i));
    const DeviceUpdateEnd end = update.run(current);
    if (end.abandoned) return PassEnd::kEndedByUser;
    run.trace.logMessage(L"End updating device=" + name + L" list number=" + std::to_wstring(i));

    if (end.result == result::kTryDeviceAgain) {
      run.observer.deviceFinished(current, end);
      continue;
    }
    run.result = end.result;
    run.options.setDeviceStatusAt(static_cast<uint32_t>(i),
                                  end.result == result::kSuccess ? device_status::kUpdated : device_status::kFailed);
    if (run.observer.deviceFinished(current, end) == PassControl::kEndRun) return PassEnd::kEndedByUser;
    ++i;
  }
  return PassEnd::kCompleted;
}

}  // namespace jexrun
