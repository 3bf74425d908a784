#include "ui/ByteReader.h"

namespace ui {

bool ByteReader::u8(uint8_t& out) {
  if (remaining() < 1) return false;
  out = data_[offset_++];
  return true;
}

bool ByteReader::u16(uint16_t& out) {
  if (remaining() < 2) return false;
  out = static_cast<uint16_t>(data_[offset_] | data_[offset_ + 1] << 8);
  offset_ += 2;
  return true;
}

bool ByteReader::u32(uint32_t& out) {
  if (remaining() < 4) return false;
  out = static_cast<uint32_t>(data_[offset_]) | static_cast<uint32_t>(data_[offset_ + 1]) << 8 |
        static_cast<uint32_t>(data_[offset_ + 2]) << 16 | static_cast<uint32_t>(data_[offset_ + 3]) << 24;
  offset_ += 4;
  return true;
}

bool ByteReader::i16(int16_t& out) {
  uint16_t raw = 0;
  if (!u16(raw)) return false;
  out = static_cast<int16_t>(raw);
  return true;
}

bool ByteReader::skip(size_t count) {
  if (remaining() < count) return false;
  offset_ += count;
  return true;
}

bool ByteReader::alignTo4() { return skip((4 - offset_ % 4) % 4); }

bool ByteReader::zeroTerminated(std::u16string& out) {
  out.clear();
  for (;;) {
    uint16_t unit = 0;
    if (!u16(unit)) return false;
    if (unit == 0) return true;
    out.push_back(static_cast<char16_t>(unit));
  }
}

}  // namespace ui
