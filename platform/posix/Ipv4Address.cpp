#include "platform/Ipv4Address.h"

#include <arpa/inet.h>

#include <string>

namespace platform {

std::optional<uint32_t> parseIpv4Address(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  in_addr address{};
  if (::inet_aton(terminated.c_str(), &address) == 0) return std::nullopt;
  return ntohl(address.s_addr);
}

}  // namespace platform
