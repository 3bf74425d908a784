#pragma once
// Whether a device entry of the command line (or a typed address) is a network address:
//   1  a dotted IPv4 address in any form the classic sockets parser takes (not 0.0.0.0 or
//      255.255.255.255), optionally after "http://" or "https://"
//   2  "http://" or "https://" followed by something else (a host name, say)
//   0  anything else
// A device on this system may listen on a port of its own, so "address:port" (port 1 to 65535)
// counts as the address. Texts longer than 100 bytes are not addresses.
#include <cstdint>
#include <string>

#include <optional>

int32_t isNetworkAddress(const std::wstring& text);

// The place that a network address (isNetworkAddress 1) names: entries written differently
// ("127.0.0.2", "http://127.2", "127.0.0.2:9716") name the same printer when these agree.
struct NetworkEndpoint {
  uint32_t address = 0;
  uint16_t port = 0;  // 0 when the text names none
};
std::optional<NetworkEndpoint> networkEndpoint(const std::wstring& text);
