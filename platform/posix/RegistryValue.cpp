// Registry values in the byte layout Windows uses: little-endian numbers, UTF-16LE strings.
#include "platform/Registry.h"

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
  std::wstring out;
  for (size_t i = 0; i < data.size(); i += 2) {
    uint32_t unit = data[i] | (data[i + 1] << 8);
    if (unit == 0) break;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 3 >= data.size()) return std::nullopt;
      uint32_t low = data[i + 2] | (data[i + 3] << 8);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    out += static_cast<wchar_t>(unit);
  }
  return out;
}

}  // namespace platform
