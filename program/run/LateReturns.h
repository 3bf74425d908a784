#pragma once
// Devices that come back late. A device whose update failed because it did not come back in
// time, or did not yet report the new version (run.awaitingReturn), is asked once more at the
// end of the run, once the grace period has passed since its update ended. If it now reports
// the package's version, and it surely took the firmware (it reported another version before,
// or its update saw it restart with the firmware), it counts as updated: its status becomes
// device_status::kUpdated, the observer hears deviceConfirmedLate, and when it is the device
// that decides the run's result (the last of a pass that was not stopped), that result becomes
// result::kSuccess. Any other device keeps its failure. A stop request ends the grace period early.
#include <cstdint>

#include "program/run/UpdatePass.h"
#include "program/run/UpdateRun.h"

namespace run {

// Milliseconds from now until the last awaited device's grace period has passed; 0 when none is awaited.
uint32_t lateReturnWaitMs(const UpdateRun& run, uint32_t graceSeconds);

void confirmLateReturns(UpdateRun& run, PassEnd passEnd, uint32_t graceSeconds);

}  // namespace run
