#pragma once
// Conversions between the system's wide texts and the byte strings that Linux file names,
// environment values and the hive file use (always UTF-8, whatever the locale), and the two
// encodings that files written on Windows bring: UTF-16 and code page 1252.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// One step through encoded bytes: the code point that starts at an offset, or the report that
// no well-formed sequence starts there. The stepper never replaces anything: whether an
// invalid sequence becomes U+FFFD, ends the text or makes it unreadable is the caller's
// choice, as is what a byte order mark means.
struct CodePointStep {
  bool valid = false;
  char32_t codePoint = 0;  // a Unicode scalar value, when valid
  // The bytes the code point takes; when invalid, the bytes to step over to resume: the first
  // byte (UTF-8), the first unit (UTF-16), or a lone last byte of UTF-16 text. Never 0.
  size_t length = 0;
};

// The UTF-8 sequence at bytes[at] (at < bytes.size()). Valid only in the shortest form of a
// scalar value: no overlong forms, no surrogates, nothing above U+10FFFF, and every byte of
// the sequence within `bytes`.
CodePointStep stepUtf8(std::string_view bytes, size_t at);

enum class ByteOrder { LittleEndian, BigEndian };

// The UTF-16 code point at bytes[at] (at < bytes.size()): a unit outside the surrogates, or a
// high surrogate followed by a low one. Invalid: a lone surrogate, or a single byte at the end.
CodePointStep stepUtf16(std::string_view bytes, size_t at, ByteOrder order);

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
