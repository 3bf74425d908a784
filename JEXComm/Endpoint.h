#pragma once
// Device addresses: "host" or "host:port" (the default port when none is given), with an
// optional "http://" or "https://" in front and "/" behind, as people type them.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Updater/ipAddressObject.h"

namespace jexcomm {

struct Endpoint {
  uint32_t address = 0;  // IPv4, host byte order
  uint16_t port = 0;

  // "a.b.c.d:port"
  std::string text() const;
  std::string addressText() const;
  auto operator<=>(const Endpoint&) const = default;
};

struct HostPort {
  std::string host;
  uint16_t port = 0;
};

// Surrounding blanks are ignored. nullopt when the text is not an address: an empty host,
// characters other than letters, digits, '.' and '-' in the host, or a port that is not a
// number from 1 to 65535.
std::optional<HostPort> parseHostPort(std::wstring_view text);

// An IPv4 address in any form the classic address parser takes ("127.0.0.2", "127.2"), else
// a host name looked up within `timeout` (a lookup that takes longer is abandoned).
std::optional<Endpoint> resolve(const HostPort& hostPort, std::chrono::milliseconds timeout);

}  // namespace jexcomm
