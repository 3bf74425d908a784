#include "program/run/DirectDeviceUpdate.h"

#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"
#include "program/run/RunObserver.h"

namespace jexrun {

namespace {

// The updater reports progress through a plain function on the thread that runs the update;
// each such thread forwards to the device it is updating.
struct ProgressTarget {
  RunObserver* observer = nullptr;
  const PassDevice* device = nullptr;
};
thread_local ProgressTarget progressTarget;

void forwardProgress(int32_t percent) {
  if (progressTarget.observer != nullptr) progressTarget.observer->deviceProgress(*progressTarget.device, percent);
}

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
  progressTarget = {&run_.observer, &device};
  DeviceUpdateEnd end;
  end.updateResult = run_.updater.update(&run_.options, device.index, forwardProgress, false);
  progressTarget = {};
  end.cause = run_.updater.passThroughA(update_cause::kLastUpdateCauseQuery);
  end.causeDetail = run_.updater.passThroughB(update_cause::kLastUpdateCauseQuery);
  end.result = deviceResult(end.updateResult);
  return end;
}

}  // namespace jexrun
