#pragma once
// The update pass: every device of the options record's list in turn. Unless updates are forced
// (app mode 3 always checks), a device that is not older than the package is skipped (a problem,
// kAlreadyUpToDate). Otherwise the mode's DeviceUpdate runs the device's update, and its result
// becomes the run's; the device's status becomes device_status::kUpdated for a success and
// kFailed for anything else; kTryDeviceAgain runs the same device again.
#include "program/run/DeviceUpdate.h"
#include "program/run/UpdateRun.h"

namespace jexrun {

enum class PassEnd {
  kCompleted,
  // The run's stop request came before a device: the rest were not attempted, the run's result
  // is kLastDeviceFailed.
  kStopped,
  // A device could not be read back from the options record: the run's result is kIndexOutOfRange.
  kDeviceUnreadable,
  // The user closed the window during an update, or the observer ended the run after a device:
  // the run ends at once with result::kSuccess.
  kEndedByUser,
};

PassEnd runUpdatePass(UpdateRun& run, DeviceUpdate& update);

}  // namespace jexrun
