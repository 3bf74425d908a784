#include "program/status/NetworkAddress.h"

#include <utility>

#include "platform/Ipv4Address.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMaxAddressBytes = 100;

// "address:port" split when the text ends in a valid port; the whole text and port 0 otherwise.
std::pair<std::string, uint16_t> splitPort(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return {text, 0};
  const std::string port = text.substr(colon + 1);
  // Allowing at most five digits keeps stoul within range before the 1 to 65535 check.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return {text, 0};
  const unsigned long value = std::stoul(port);
  if (value == 0 || value > 65535) return {text, 0};
  return {text.substr(0, colon), static_cast<uint16_t>(value)};
}

std::optional<NetworkEndpoint> endpointOf(const std::wstring& text) {
  const std::string bytes = platform::toUtf8(text);
  // The limit counts UTF-8 bytes, and an embedded NUL is refused.
  if (bytes.size() >= kMaxAddressBytes || bytes.find('\0') != std::string::npos) return std::nullopt;
  const auto [host, port] = splitPort(bytes);
  const std::optional<uint32_t> address = platform::parseIpv4Address(host);
  if (!address || *address == 0 || *address == 0xFFFFFFFF) return std::nullopt;
  return NetworkEndpoint{*address, port};
}

// The text after "https://" or "http://" when it has one of them, anywhere.
std::optional<std::wstring> afterScheme(const std::wstring& text) {
  if (text.find(L"https://") != std::wstring::npos) return text.substr(8);
  if (text.find(L"http://") != std::wstring::npos) return text.substr(7);
  return std::nullopt;
}

}  // namespace

int32_t isNetworkAddress(const std::wstring& text) {
  const std::optional<std::wstring> rest = afterScheme(text);
  if (endpointOf(rest.value_or(text))) return 1;
  return rest ? 2 : 0;
}

std::optional<NetworkEndpoint> networkEndpoint(const std::wstring& text) {
  return endpointOf(afterScheme(text).value_or(text));
}
