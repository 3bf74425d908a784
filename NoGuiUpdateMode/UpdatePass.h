#pragma once
// The update pass: every device of the options record's list in turn, as the wizard's pass does
// without its dialogs. Unless updates are forced, a device that is not older than the package is
// skipped (a problem, result 16). Otherwise the device's update runs with its progress on the
// console, and its result becomes the run's: 0 (device status 1), 12 or 13 (device status 2),
// and 14 for a failure of any other kind (device status 2). Ctrl-C stops the pass before the
// next device; a pass stopped with devices left ends with 14.
#include "NoGuiUpdateMode/Run.h"

namespace nogui {

void runUpdatePass(Run& run);

}  // namespace nogui
