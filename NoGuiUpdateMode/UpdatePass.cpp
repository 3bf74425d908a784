#include "NoGuiUpdateMode/UpdatePass.h"

#include "Common/JEXOptions.h"
#include "NoGuiUpdateMode/DeviceSelection.h"
#include "NoGuiUpdateMode/ProgressDisplay.h"
#include "NoGuiUpdateMode/RunSignals.h"
#include "Updater/IUpdater.h"
#include "program/gui/StatusMessenger.h"

namespace nogui {

namespace {

std::wstring versionText(const std::wstring& version) { return version.empty() ? L"unknown" : version; }

void announceDevice(Run& run, int32_t index, int32_t count, const std::wstring& device, const std::wstring& version) {
  run.console.writeLine(L"Device " + std::to_wstring(index + 1) + L" of " + std::to_wstring(count) + L": " + device +
                        L" (firmware " + versionText(version) + L", package " + versionText(run.packageVersion) + L")");
}

struct UpdateVerdict {
  int32_t result;
  int32_t deviceStatus;
  const wchar_t* line;     // after the elapsed time is appended
  const wchar_t* outcome;  // the summary's column
};

UpdateVerdict verdictFor(int32_t updateResult) {
  switch (updateResult) {
    case 0: return {0, 1, L"Updated", L"Updated"};
    case 12: return {12, 2, L"Not updated: the device's revision does not accept this package; nothing was sent", L"Revision not accepted"};
    case 13: return {13, 2, L"Not updated: the device did not answer; nothing was sent", L"No answer"};
    default: return {14, 2, L"Failed: the update did not complete", L"Failed"};
  }
}

// Every device from `first` on is left out after Ctrl-C.
void stopAfterInterrupt(Run& run, int32_t first, int32_t count) {
  for (int32_t i = first; i < count; ++i) {
    JEXDevice device;
    run.options.getDeviceAt(static_cast<uint32_t>(i), device);
    run.outcomes.push_back({displayName(device), versionText(device.getCurrVer()), versionText(device.getCurrVer()),
                            L"Not attempted (interrupted)"});
  }
  const int32_t left = count - first;
  run.console.writeLine(L"Stopped after the interrupt: " + std::to_wstring(left) +
                        (left == 1 ? L" device was" : L" devices were") + L" not attempted.");
  run.trace.logMessage(L"Interrupted; devices not attempted=" + std::to_wstring(left));
  run.result = 14;
}

}  // namespace

void runUpdatePass(Run& run) {
  const int32_t count = run.options.getDevListSize();
  for (int32_t i = 0; i < count; ++i) {
    if (interruptRequested()) {
      stopAfterInterrupt(run, i, count);
      return;
    }
    JEXDevice device;
    if (run.options.getDeviceAt(static_cast<uint32_t>(i), device) != 0) {
      run.trace.logMessage(L"Unable to retrieve device from list! device=" + device.getName());
      run.result = 23;
      return;
    }
    const std::wstring name = device.getName();
    const std::wstring shown = displayName(device);
    run.result = 0;
    run.trace.logMessage(L"Device to update...device=" + name);

    if (!run.options.getForceMode()) {
      run.trace.logMessage(L"Forced mode off.  Check if package is newer for device=" + name);
      if (!run.updater.isPackageNewerThanDevice(&run.options, i)) {
        announceDevice(run, i, count, shown, device.getCurrVer());
        if (run.messenger != nullptr) run.messenger->displayStatus(printable(name), 1, 7, nullptr);
        run.trace.logMessage(L"Update not attempted, device already up to date. device=" + name);
        ++run.problems;
        run.result = 16;
        run.console.writeLine(L"  Skipped: already up to date.");
        run.outcomes.push_back({shown, versionText(device.getCurrVer()), versionText(device.getCurrVer()),
                                L"Up to date, not updated"});
        continue;
      }
    }

    std::wstring oldVersion;
    run.updater.getDeviceVersionString(&run.options, i, oldVersion);
    announceDevice(run, i, count, shown, oldVersion);
    run.trace.logMessage(L"Begin updating device=" + name + L" list number=" + std::to_wstring(i));
    int32_t updateResult = 0;
    uint32_t elapsed = 0;
    {
      ProgressDisplay progress(run.console);
      ActiveProgress active(progress);
      updateResult = run.updater.update(&run.options, i, reportProgress, false);
      progress.finish(updateResult == 0);
      elapsed = progress.elapsedMs();
    }
    run.trace.logMessage(L"End updating device=" + name + L" list number=" + std::to_wstring(i));

    const UpdateVerdict verdict = verdictFor(updateResult);
    run.result = verdict.result;
    run.options.setDeviceStatusAt(static_cast<uint32_t>(i), verdict.deviceStatus);
    std::wstring line = std::wstring(L"  ") + verdict.line;
    if (verdict.result == 14 && updateResult != 9) line += L" (result " + std::to_wstring(updateResult) + L")";
    line += verdict.result == 0 ? L" in " + elapsedText(elapsed) : L" (after " + elapsedText(elapsed) + L")";
    run.console.writeLine(line + L".");
    // Nothing was sent to a device whose revision was refused or that did not answer.
    const std::wstring newVersion = verdict.result == 0   ? versionText(run.packageVersion)
                                    : verdict.result == 14 ? L"not confirmed"
                                                           : versionText(oldVersion);
    run.outcomes.push_back({shown, versionText(oldVersion), newVersion, verdict.outcome});
  }
}

}  // namespace nogui
