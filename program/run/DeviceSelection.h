#pragma once
// Which devices a run updates, copied into the options record's device list: those that the
// command line's entries name, or the devices chosen from a search.
#include <vector>

#include "Common/JEXDevice.h"
#include "program/run/UpdateRun.h"

namespace run {

// One search with the entries that are network addresses; then, per entry in order, the first
// device whose name, else port name, else network address equals the trimmed entry. A device
// that fits the package is added (result 0); one that does not is a problem (kNetworkDeviceUnfit
// or kDeviceUnfit); an entry that matches nothing is a problem (kAddressNotFound for an address,
// kNameNotFound for a name).
void resolveCommandLineDevices(UpdateRun& run);

// Adds copies of the chosen devices, in order.
void addChosenDevices(UpdateRun& run, const std::vector<const JEXDevice*>& chosen);

// Searches once and adds every compatible device found; false when there is none.
bool addAllCompatibleDevices(UpdateRun& run);

}  // namespace run
