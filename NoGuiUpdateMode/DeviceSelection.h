#pragma once
// Which devices a run updates: those that the "-d" entries name, resolved as the wizard
// resolves its command line, or, without entries, every compatible device the search finds.
// Either way the chosen devices end up, as copies, in the options record's device list.
#include <string>

#include "Common/JEXDevice.h"
#include "NoGuiUpdateMode/Run.h"

namespace nogui {

// One search with the entries that are network addresses; then, per entry in order, the first
// device whose name, port name or address equals the trimmed entry. A device that fits the
// package is added (result 0); one that does not counts as a problem (result 18 or 19); an
// entry that matches nothing counts as a problem (24 for an address, 25 for a name).
void resolveCommandLineDevices(Run& run);

// Every compatible device that one search finds; false when there is none.
bool addAllCompatibleDevices(Run& run);

// How a device is named to the user: its name; its port name for type 4; its network address
// for type 1.
std::wstring displayName(const JEXDevice& device);

}  // namespace nogui
