#pragma once
// What a run decides, reported as it happens. The run library makes the decisions and writes
// the log; each mode shows them its own way (the console of the non-interactive mode, the
// wizard's dialogs) by implementing this interface, overriding the reports it uses (the others
// do nothing). Every call comes on the thread that runs
// the step, except deviceProgress, which comes on the thread that runs the device's update.
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JEXDevice.h"
#include "program/run/DeviceUpdate.h"

namespace run {

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A search for devices begins: for the command line's entries, or for every compatible device.
  virtual void searchStarted(bool /*forEntries*/) {}
  // A command-line entry names a device that does not fit the package (`status` as the updater
  // gave it).
  virtual void entryUnfit(const std::wstring& /*entry*/, const JEXDevice& /*device*/, int32_t /*status*/) {}
  // A command-line entry matched no device; `code` is its address status, or
  // status_code::kNoSuchName for a name.
  virtual void entryNotFound(const std::wstring& /*entry*/, int32_t /*code*/) {}
  // The run wants a status line for scripts (only asked for with "-e 1"): `device` was skipped
  // with the status messenger's `code`.
  virtual void statusLineWanted(const std::wstring& /*device*/, int32_t /*code*/) {}

  // The device is not older than the package and is left as it is.
  virtual void deviceSkipped(const PassDevice& /*device*/) {}
  // The device's update is about to start.
  virtual void deviceStarting(const PassDevice& /*device*/) {}
  // A percentage from the device's update (0 to 100).
  virtual void deviceProgress(const PassDevice& /*device*/, int32_t /*percent*/) {}
  // The device's update ended with `end` (never an abandoned one). The answer says whether the
  // pass goes on.
  virtual PassControl deviceFinished(const PassDevice& /*device*/, const DeviceUpdateEnd& /*end*/) {
    return PassControl::kContinue;
  }
  // A device whose update failed because it was not back in time, or not yet at the package's
  // version, reported the package's version when it was asked again at the end of the run: it
  // now counts as updated (`end` as it was, with result::kSuccess).
  virtual void deviceConfirmedLate(const PassDevice& /*device*/, const DeviceUpdateEnd& /*end*/) {}
  // The pass stopped on request before these devices.
  virtual void passStopped(const std::vector<JEXDevice>& /*notAttempted*/) {}
};

}  // namespace run
