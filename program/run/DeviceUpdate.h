#pragma once
// One device's turn in the update pass, and how a mode carries out its update: the
// non-interactive mode calls the updater on the calling thread (DirectDeviceUpdate); the wizard
// runs it on a worker while its status dialog is shown, and may end with "try the same device
// again" or with the window closed.
#include <cstdint>
#include <string>

#include "Common/JEXDevice.h"

namespace run {

struct PassDevice {
  int32_t index = 0;  // in the options record's list
  int32_t count = 0;  // devices in the pass
  JEXDevice device;
  std::wstring shownName;   // displayName(device)
  std::wstring oldVersion;  // as the device reported it before the update
  bool last() const { return index == count - 1; }
};

struct DeviceUpdateEnd {
  // The device's result for the run: result::kSuccess (the device counts as updated), a failure
  // (kRevisionMismatch, kCommunicationError, kLastDeviceFailed), or kTryDeviceAgain.
  int32_t result = 0;
  // What the updater's update returned, for the mode to tell.
  int32_t updateResult = 0;
  // The user closed the window during the update (which was finished first): the pass ends
  // there, the device keeps no status and the run's result is success.
  bool abandoned = false;
  // The run was ended at once (a second Ctrl-C) while the update ran: how far it got is not known.
  bool interrupted = false;
  // Why, as the updater tells it (Updater/UpdateCause.h); update_cause::kUnknown when it does not.
  int32_t cause = 0;
  int32_t causeDetail = 0;
};

enum class PassControl { kContinue, kEndRun };

class DeviceUpdate {
 public:
  virtual ~DeviceUpdate() = default;
  // Runs the update of `device`; its progress goes to the run's observer.
  virtual DeviceUpdateEnd run(const PassDevice& device) = 0;
};

}  // namespace run
