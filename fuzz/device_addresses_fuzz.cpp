// Device addresses as people configure them (JEXCOMM_DEVICES, "devices.ini", typed addresses,
// JEXCOMM_SCAN): any text (UTF-8) is split into items, each read as host[:port], and the whole
// read as a scan range, without a crash; what is accepted stays within its bounds. Names are
// never looked up here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "JEXComm/DeviceSources.h"
#include "JEXComm/Endpoint.h"
#include "platform/Text.h"

namespace {

constexpr uint64_t kMostScanAddresses = 1024;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "device_addresses: %s\n", what);
  std::abort();
}

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = platform::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::wstring& item : jexcomm::splitList(text)) {
    require(!item.empty() && item.find(L',') == std::wstring::npos, "an empty item or one holding a comma");
    if (std::optional<jexcomm::HostPort> hostPort = jexcomm::parseHostPort(item)) {
      require(!hostPort->host.empty() && hostPort->port != 0, "an address without host or port was accepted");
      for (char c : hostPort->host) require(isHostCharacter(c), "a host name with a foreign character was accepted");
    }
  }
  if (std::optional<jexcomm::ScanRange> range = jexcomm::parseScanRange(text)) {
    require(range->first <= range->last && range->port != 0, "an empty range or one without a port was accepted");
    require(uint64_t{range->last} - range->first < kMostScanAddresses, "a range wider than the scan allows was accepted");
    require(jexcomm::endpointsOf(*range).size() == uint64_t{range->last} - range->first + 1, "the range's addresses miscounted");
  }
  return 0;
}
