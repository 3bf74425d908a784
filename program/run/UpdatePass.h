#pragma once
// The update pass: every device of the options record's list. Unless updates are forced (app
// mode 3 always checks), a device that is not older than the package is skipped (a problem,
// kAlreadyUpToDate). Otherwise the mode's DeviceUpdate runs the device's update; the device's
// status becomes device_status::kUpdated for a success and kFailed for anything else;
// kTryDeviceAgain runs the same device again. The run's result is the last handled device's.
//
// One device's turn (runDeviceTurn) is the same whichever driver runs it: the sequential pass
// here, or the parallel one (ParallelPass.h), which counts the turns afterwards in list order so
// that the run ends with the same result either way.
#include <cstdint>

#include <optional>

#include "program/run/DeviceUpdate.h"
#include "program/run/UpdateRun.h"

namespace run {

enum class PassEnd {
  kCompleted,
  // The run's stop request came before a device: the rest were not attempted, the run's result
  // is kLastDeviceFailed.
  kStopped,
  // A device could not be read back from the options record: the run's result is kIndexOutOfRange.
  kDeviceUnreadable,
  // The user closed the window during an update, or the observer ended the run after a device:
  // the run ends at once.
  kEndedByUser,
};

struct DeviceTurn {
  enum class Kind {
    kUpdateEnded,  // the update ran; `end` says how
    kSkipped,      // not older than the package: a problem, kAlreadyUpToDate
    kAgain,        // the same device is to be tried again
    kUnreadable,   // not in the options record's list
    kAbandoned,    // the window was closed during the update
  };
  Kind kind = Kind::kUpdateEnded;
  PassDevice device;
  DeviceUpdateEnd end;
  // The observer ended the run after this device.
  bool endRun = false;
  // The process clock's tick when the update ended.
  uint32_t endedTick = 0;
};

// Device `index` of `count`: checked, updated through `update`, its status set in the options
// record and every step told to run.observer, on the calling thread and through run.updater.
// The run's result and problems are left to countTurn.
DeviceTurn runDeviceTurn(UpdateRun& run, DeviceUpdate& update, int32_t index, int32_t count);

// Counts a turn for the run, as both drivers do in list order: a finished turn (kUpdateEnded or
// kSkipped) becomes the run's last handled device, and a failure that the device may still come
// back from joins run.awaitingReturn; kAgain counts nothing. The pass's end when the turn ends it
// (an unreadable device, a closed window, or the observer's end of the run), else nothing.
std::optional<PassEnd> countTurn(UpdateRun& run, const DeviceTurn& turn);

// Every device from `first` on is left out: told to the observer, the run's result is
// kLastDeviceFailed.
void stopBefore(UpdateRun& run, int32_t first, int32_t count);

// The devices one after another on the calling thread.
PassEnd runUpdatePass(UpdateRun& run, DeviceUpdate& update);

}  // namespace run
