#pragma once
// Where devices are looked for besides the addresses the user types:
// - the configured device list: JEXCOMM_DEVICES=host[:port],... when set, otherwise the
//   "Devices" key of "devices.ini" in the common directory (same comma-separated form);
// - the scan range: JEXCOMM_SCAN=a.b.c.d/n[:port], n from 22 to 32 (at most 1024 addresses).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JEXComm/Endpoint.h"

namespace jexcomm {

// The items of a comma-separated list; blanks around items are ignored, empty items skipped.
std::vector<std::wstring> splitList(std::wstring_view text);

std::vector<std::wstring> configuredDevices(const std::wstring& commonDirectory);

struct ScanRange {
  uint32_t first = 0;  // inclusive, host byte order
  uint32_t last = 0;
  uint16_t port = 0;
};

// The host bits of the address are ignored. Ranges of 4 addresses and more leave out their
// network and broadcast addresses.
std::optional<ScanRange> parseScanRange(std::wstring_view text);
std::vector<Endpoint> endpointsOf(const ScanRange& range);

// The range named by JEXCOMM_SCAN, if it is set; `error` tells why a set value is not used.
std::optional<ScanRange> configuredScanRange(std::wstring& error);

}  // namespace jexcomm
