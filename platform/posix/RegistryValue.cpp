// Registry values in the byte layout Windows uses: little-endian numbers, UTF-16LE strings.
#include "platform/Registry.h"

#include <string_view>

#include "platform/Text.h"

namespace platform {
namespace {

void appendUnit(std::vector<uint8_t>& data, uint32_t unit) {
  data.push_back(static_cast<uint8_t>(unit & 0xFF));
  data.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace

RegValue RegValue::dword(uint32_t value) {
  RegValue v;
  v.type = RegType::Dword;
  for (int shift = 0; shift < 32; shift += 8) v.data.push_back(static_cast<uint8_t>(value >> shift));
  return v;
}

RegValue RegValue::string(const std::wstring& text) {
  RegValue v;
  v.type = RegType::Sz;
  v.data.reserve(2 * (text.size() + 1));
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      appendUnit(v.data, 0xD800 | (c >> 10));
      appendUnit(v.data, 0xDC00 | (c & 0x3FF));
    } else {
      appendUnit(v.data, c);
    }
  }
  appendUnit(v.data, 0);
  return v;
}

std::optional<std::wstring> RegValue::text() const {
  if (data.size() % 2 != 0) return std::nullopt;
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  std::wstring out;
  for (size_t i = 0; i < bytes.size();) {
    const CodePointStep step = stepUtf16(bytes, i, ByteOrder::LittleEndian);
    if (!step.valid) return std::nullopt;
    if (step.codePoint == 0) break;
    out += static_cast<wchar_t>(step.codePoint);
    i += step.length;
  }
  return out;
}

}  // namespace platform
