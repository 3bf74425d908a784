#pragma once
// A device's update run by the updater on the calling thread, with no dialog in between: the
// updater's result becomes the device's result as is for a refused revision
// (kRevisionMismatch) and a device that did not answer (kCommunicationError), and
// kLastDeviceFailed for a failure of any other kind. Why it ended is asked of the updater
// afterwards (Updater/UpdateCause.h); the updater object is this thread's alone meanwhile.
#include "program/run/DeviceUpdate.h"
#include "program/run/UpdateRun.h"

namespace run {

class DirectDeviceUpdate final : public DeviceUpdate {
 public:
  explicit DirectDeviceUpdate(UpdateRun& run) : run_(run) {}

  DeviceUpdateEnd run(const PassDevice& device) override;

 private:
  UpdateRun& run_;
};

}  // namespace run
