#pragma once
// One network address named by the user for a device search. The program owns the entries and
// the list; the updater hands the list to the communication target unchanged, the target writes
// each entry's status, and the updater's compatibility check corrects it for the devices that do
// not fit (an address_status; any value but the two failures means that a device was found).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace address_status {
inline constexpr int32_t kDeviceFound = 1;
inline constexpr int32_t kNoPrinter = 2;     // no printer answered
inline constexpr int32_t kWrongPrinter = 3;  // a printer answered that is not a compatible model
}  // namespace address_status

// The blanks ignored around an address, and around the items of a list of addresses.
inline constexpr std::wstring_view kAddressBlanks = L" \t\r\n";

struct ipAddressObject {
  std::wstring address;
  int32_t status = address_status::kNoPrinter;
};

// The address lists handed to enumerateCompatibleDevices, in the order the addresses were given.
using IpAddressArray = std::vector<ipAddressObject*>;
