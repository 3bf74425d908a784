#pragma once
// "-l 1": the devices of the options record's list with their firmware, the package's and
// whether the package is newer; nothing is updated.
#include "NoGuiUpdateMode/Run.h"

namespace nogui {

void listDevices(Run& run);

}  // namespace nogui
