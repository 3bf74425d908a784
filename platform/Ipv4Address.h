#pragma once
// The system's IPv4 address parser, with the classic rules of the sockets library: one to four
// numbers separated by dots, each decimal, octal (a leading 0) or hexadecimal (a leading 0x),
// the last one filling the bytes that remain ("127.2" is 127.0.0.2, "10.65536" is 10.1.0.0).
// A blank ends the address: what follows it is not looked at. Nothing may come before it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The address with its first byte highest ("1.2.3.4" is 0x01020304), or nullopt when the text is
// not an address. A text with a zero byte in it is not an address.
std::optional<uint32_t> parseIpv4Address(std::string_view text);

}  // namespace platform
