/*
 * Carries out one device's update on the calling thread. Progress percentages are forwarded to the
 * run's observer, and the updater's result and last cause are turned into the device's end record.
 */
#include "program/run/DirectDeviceUpdate.h"

#include "Common/ResultCodes.h"
#include "program/run/RunObserver.h"
#include "program/run/UpdaterCall.h"

namespace run {

namespace {

// Success, revision mismatch and communication error keep their own codes; any other update result
// becomes kLastDeviceFailed.
int32_t deviceResult(int32_t updateResult) {
  switch (updateResult) {
    case result::kSuccess:
    case result::kRevisionMismatch:
    case result::kCommunicationError: return updateResult;
    default: return result::kLastDeviceFailed;
  }
}

}  // namespace

DeviceUpdateEnd DirectDeviceUpdate::run(const PassDevice& device) {
  DeviceUpdateEnd end;
  end.updateResult = updateDevice(run_.updater, run_.options, device.index,
                                  [&](int32_t percent) { run_.observer.deviceProgress(device, percent); }, false);
  // The cause is read right after the update, so it describes this device's update.
  const UpdateCause cause = lastUpdateCause(run_.updater);
  end.cause = cause.cause;
  end.causeDetail = cause.detail;
  end.result = deviceResult(end.updateResult);
  return end;
}

}  // namespace run
