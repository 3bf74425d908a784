#pragma once
// Conversions between the system's wide texts and the byte strings that Linux file names,
// environment values and the hive file use (always UTF-8, whatever the locale), and the two
// encodings that files written on Windows bring: UTF-16LE and code page 1252.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring fromUtf8(std::string_view text);

// UTF-16 in little-endian byte order, without a byte order mark. A character that is no
// Unicode scalar value becomes U+FFFD.
std::string toUtf16le(std::wstring_view text);
// Appends the characters of UTF-16LE bytes (without a byte order mark) to `out` up to the first
// unit that does not decode (an unpaired surrogate, an odd last byte). Returns the number of
// bytes decoded: bytes.size() for well-formed text.
size_t fromUtf16le(std::string_view bytes, std::wstring& out);

// The character a byte stands for in Windows code page 1252, the Western ANSI code page. The
// five bytes the code page leaves undefined stand for the control characters of the same
// number, as Windows converts them.
wchar_t fromWindows1252(unsigned char byte);

}  // namespace platform
