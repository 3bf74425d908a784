#pragma once
// One network address named by the user for a device search. The program owns the entries and
// the list; the updater hands the list to the communication target unchanged, the target writes
// each entry's status, and the updater's compatibility check corrects it for the devices that do
// not fit (2: no printer answered, 3: a printer that is not a compatible model answered, anything
// else: a device was found).
#include <cstdint>
#include <string>
#include <vector>

struct ipAddressObject {
  std::wstring address;
  int32_t status = 2;
};

// The address lists handed to enumerateCompatibleDevices, in the order the addresses were given.
using IpAddressArray = std::vector<ipAddressObject*>;
