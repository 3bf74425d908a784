#pragma once
// Conversions between the system's wide texts and the byte strings that Linux file names,
// environment values and the hive file use (always UTF-8, whatever the locale).
#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring fromUtf8(std::string_view text);

}  // namespace platform
