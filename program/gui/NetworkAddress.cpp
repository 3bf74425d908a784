#include "program/gui/NetworkAddress.h"

#include "platform/Ipv4Address.h"
#include "platform/Text.h"

namespace {

constexpr size_t kMaxAddressBytes = 100;

// The address part of "address:port" when the text ends in a valid port; the text otherwise.
std::string withoutPort(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return text;
  const std::string port = text.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return text;
  const unsigned long value = std::stoul(port);
  if (value == 0 || value > 65535) return text;
  return text.substr(0, colon);
}

bool parsesAsAddress(const std::wstring& text) {
  const std::string bytes = platform::toUtf8(text);
  if (bytes.size() >= kMaxAddressBytes || bytes.find('\0') != std::string::npos) return false;
  const std::optional<uint32_t> address = platform::parseIpv4Address(withoutPort(bytes));
  return address && *address != 0 && *address != 0xFFFFFFFF;
}

}  // namespace

int32_t isNetworkAddress(const std::wstring& text) {
  std::wstring rest = text;
  bool prefixed = true;
  if (text.find(L"https://") != std::wstring::npos) {
    rest = text.substr(8);
  } else if (text.find(L"http://") != std::wstring::npos) {
    rest = text.substr(7);
  } else {
    prefixed = false;
  }
  if (parsesAsAddress(rest)) return 1;
  return prefixed ? 2 : 0;
}
