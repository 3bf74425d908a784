#pragma once
// Text written on Windows in an ANSI code page (the licence texts): its bytes decoded into wide
// text, and UTF-8 text encoded into them. The code page is named as iconv knows it ("CP1252",
// "CP932", ...).
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text of `bytes`, unchanged otherwise (line ends stay as they are); nullopt when the code
// page is unknown or a byte sequence is not a character of it, also a cut-off double-byte
// character at the end.
std::optional<std::wstring> decodeCodePage(std::string_view bytes, const std::string& codePage);

// The bytes of UTF-8 text in the code page; nullopt when the code page is unknown, the text is
// not valid UTF-8 or it has a character that the code page lacks.
std::optional<std::string> encodeCodePage(std::string_view utf8, const std::string& codePage);

}  // namespace platform
