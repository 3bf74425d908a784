/*
 * Holds the sequential pass and the steps it shares with the parallel pass. runDeviceTurn carries
 * out one device's turn: it reads the device, may skip it, runs the update, sets the status and
 * reports. It leaves run.result untouched. countTurn then folds the turn into run.result, problems
 * and awaitingReturn, and says whether the pass ends. runUpdatePass alternates the two, checking
 * for a stop before each turn.
 */
#include "program/run/UpdatePass.h"

#include <string>
#include <vector>

#include "Common/CmdLineOpts.h"
#include "Common/JEXOptions.h"
#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"
#include "platform/Clock.h"
#include "program/status/StatusMessenger.h"
#include "program/run/DeviceName.h"
#include "program/run/RunObserver.h"

namespace run {

// When first equals count, the list is empty, but the result is still set to kLastDeviceFailed.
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

DeviceTurn runDeviceTurn(UpdateRun& run, DeviceUpdate& update, int32_t index, int32_t count) {
  DeviceTurn turn;
  PassDevice& current = turn.device;
  current.index = index;
  current.count = count;
  // A nonzero answer marks the turn unreadable; countTurn turns that into kIndexOutOfRange and
  // ends the pass.
  if (run.options.getDeviceAt(static_cast<uint32_t>(index), current.device) != 0) {
    run.trace.logMessage(L"Unable to retrieve device from list! device=" + current.device.getName());
    turn.kind = DeviceTurn::Kind::kUnreadable;
    return turn;
  }
  const std::wstring name = current.device.getName();
  current.shownName = displayName(current.device);
  run.trace.logMessage(L"Device to update...device=" + name);

  // App mode 3 always asks; the other modes only when the command line switched forcing off.
  const bool checkNewer = !run.options.getForceMode() || run.options.getAppMode() == app_mode::kWizardWithDevices;
  if (checkNewer) {
    run.trace.logMessage(L"Forced mode off.  Check if package is newer for device=" + name);
    if (!run.updater.isPackageNewerThanDevice(&run.options, index)) {
      current.oldVersion = current.device.getCurrVer();
      if (run.options.getErrors()) run.observer.statusLineWanted(name, status_code::kAlreadyUpToDate);
      run.trace.logMessage(L"Update not attempted, device already up to date. device=" + name);
      turn.kind = DeviceTurn::Kind::kSkipped;
      run.observer.deviceSkipped(current);
      return turn;
    }
  }

  // The version read before the update is what the late-return check later compares with the
  // package's version.
  run.updater.getDeviceVersionString(&run.options, index, current.oldVersion);
  run.observer.deviceStarting(current);
  run.trace.logMessage(L"Begin updating device=" + name + L" list number=" + std::to_wstring(index));
  turn.end = update.run(current);
  // The grace period for a late return is counted from this tick.
  turn.endedTick = platform::clock().tickCount();
  // An abandoned update sets no status and tells no observer; countTurn ends the pass with
  // success.
  if (turn.end.abandoned) {
    turn.kind = DeviceTurn::Kind::kAbandoned;
    return turn;
  }
  run.trace.logMessage(L"End updating device=" + name + L" list number=" + std::to_wstring(index));

  // A retried device is reported as finished, but its status is not set and the observer's answer
  // is ignored; the same index runs again.
  if (turn.end.result == result::kTryDeviceAgain) {
    turn.kind = DeviceTurn::Kind::kAgain;
    run.observer.deviceFinished(current, turn.end);
    return turn;
  }
  run.options.setDeviceStatusAt(static_cast<uint32_t>(index),
                                turn.end.result == result::kSuccess ? device_status::kUpdated : device_status::kFailed);
  turn.endRun = run.observer.deviceFinished(current, turn.end) == PassControl::kEndRun;
  return turn;
}

// Each counted turn overwrites run.result, so the last device counted decides. Example: updates
// with results 0, 9, 0 leave 0.
std::optional<PassEnd> countTurn(UpdateRun& run, const DeviceTurn& turn) {
  switch (turn.kind) {
    case DeviceTurn::Kind::kUnreadable:
      run.result = result::kIndexOutOfRange;
      return PassEnd::kDeviceUnreadable;
    case DeviceTurn::Kind::kAbandoned:
      run.result = result::kSuccess;
      return PassEnd::kEndedByUser;
    case DeviceTurn::Kind::kAgain:
      return std::nullopt;
    case DeviceTurn::Kind::kSkipped:
      ++run.problems;
      run.result = result::kAlreadyUpToDate;
      break;
    case DeviceTurn::Kind::kUpdateEnded:
      run.result = turn.end.result;
      // Only a failure whose cause may still turn out well is kept for the late check.
      if (turn.end.result == result::kLastDeviceFailed && update_cause::mayReturnLate(turn.end.cause)) {
        run.awaitingReturn.push_back({turn.device, turn.end, turn.endedTick});
      }
      break;
  }
  // endRun is checked after the turn's result is recorded, so the device that ends the run still
  // counts.
  if (turn.endRun) return PassEnd::kEndedByUser;
  return std::nullopt;
}

PassEnd runUpdatePass(UpdateRun& run, DeviceUpdate& update) {
  const int32_t count = run.options.getDevListSize();
  int32_t i = 0;
  while (i < count) {
    if (run.stopRequested()) {
      stopBefore(run, i, count);
      return PassEnd::kStopped;
    }
    const DeviceTurn turn = runDeviceTurn(run, update, i, count);
    if (std::optional<PassEnd> end = countTurn(run, turn)) return *end;
    // A kAgain turn keeps i, and the stop check runs before the retry as well.
    if (turn.kind != DeviceTurn::Kind::kAgain) ++i;
  }
  return PassEnd::kCompleted;
}

}  // namespace run
