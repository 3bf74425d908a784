#include "ui/StringTable.h"

#include "ui/ByteReader.h"
#include "ui/Utf16.h"

namespace ui {

bool parseStringBlock(const uint8_t* data, size_t size, StringBlock& out, std::string& error) {
  ByteReader in(data, size);
  for (uint32_t i = 0; i < kStringsPerBlock; ++i) {
    uint16_t length = 0;
    if (!in.u16(length) || in.remaining() / 2 < length) {
      error = "string " + std::to_string(i) + " of the block truncated";
      return false;
    }
    if (length == 0) {
      out[i].reset();
      continue;
    }
    std::u16string units;
    units.reserve(length);
    for (uint16_t n = 0; n < length; ++n) {
      uint16_t unit = 0;
      in.u16(unit);
      units.push_back(static_cast<char16_t>(unit));
    }
    out[i] = wideFromUtf16(units);
  }
  return true;
}

}  // namespace ui
