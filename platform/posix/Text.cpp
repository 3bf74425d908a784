#include "platform/Text.h"

#include <cstdint>

namespace platform {
namespace {

void appendUnit(std::string& out, uint32_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// Bytes 0x80 to 0x9F of code page 1252; from 0xA0 on it is Latin-1.
constexpr wchar_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

CodePointStep invalid(size_t length) { return {false, 0, length}; }

}  // namespace

CodePointStep stepUtf8(std::string_view bytes, size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  uint32_t c;
  size_t length;
  uint32_t smallest;
  if (lead < 0x80) return {true, lead, 1};
  if ((lead & 0xE0) == 0xC0) { c = lead & 0x1F; length = 2; smallest = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { c = lead & 0x0F; length = 3; smallest = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { c = lead & 0x07; length = 4; smallest = 0x10000; }
  else return invalid(1);
  if (length > bytes.size() - at) return invalid(1);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if ((next & 0xC0) != 0x80) return invalid(1);
    c = (c << 6) | (next & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || isSurrogate(c)) return invalid(1);
  return {true, c, length};
}

CodePointStep stepUtf16(std::string_view bytes, size_t at, ByteOrder order) {
  auto unitAt = [&](size_t i) -> uint32_t {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return order == ByteOrder::BigEndian ? (first << 8) | second : first | (second << 8);
  };
  const size_t left = bytes.size() - at;
  if (left < 2) return invalid(1);
  const uint32_t unit = unitAt(at);
  if (!isSurrogate(unit)) return {true, unit, 2};
  if (unit > 0xDBFF || left < 4) return invalid(2);
  const uint32_t low = unitAt(at + 2);
  if (low < 0xDC00 || low > 0xDFFF) return invalid(2);
  return {true, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 4};
}

std::string toUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || isSurrogate(c)) c = 0xFFFD;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring fromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const CodePointStep step = stepUtf8(text, i);
    out += step.valid ? static_cast<wchar_t>(step.codePoint) : L'\uFFFD';
    i += step.length;
  }
  return out;
}

std::string toUtf16le(std::wstring_view text) {
  std::string out;
  out.reserve(2 * text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF || isSurrogate(c)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      appendUnit(out, 0xD800 | (c >> 10));
      appendUnit(out, 0xDC00 | (c & 0x3FF));
    } else {
      appendUnit(out, c);
    }
  }
  return out;
}

size_t fromUtf16le(std::string_view bytes, std::wstring& out) {
  size_t i = 0;
  while (i < bytes.size()) {
    const CodePointStep step = stepUtf16(bytes, i, ByteOrder::LittleEndian);
    if (!step.valid) break;
    out += static_cast<wchar_t>(step.codePoint);
    i += step.length;
  }
  return i;
}

wchar_t fromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : static_cast<wchar_t>(byte);
}

}  // namespace platform
