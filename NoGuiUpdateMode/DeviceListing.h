#pragma once
// "-l 1": the devices of the options record's list with their firmware, the package's and
// whether the package is newer; nothing is updated.
#include <string>

#include "NoGuiUpdateMode/Console.h"

class IUpdater;
class JEXOptions;

namespace nogui {

void listDevices(JEXOptions& options, IUpdater& updater, Console& console, const std::wstring& packageVersion);

}  // namespace nogui
