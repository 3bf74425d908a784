#pragma once
// Little-endian reads from a byte span that never run past its end: every read reports whether
// the bytes were there, so a parser of outside data can turn a short buffer into an error.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ui {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t offset() const { return offset_; }
  size_t remaining() const { return size_ - offset_; }
  const uint8_t* here() const { return data_ + offset_; }

  bool u8(uint8_t& out);
  bool u16(uint16_t& out);
  bool u32(uint32_t& out);
  bool i16(int16_t& out);
  bool skip(size_t count);
  // Moves to the next multiple of four counted from the start of the span.
  bool alignTo4();
  // UTF-16 code units up to and including a terminating zero, which is not kept.
  bool zeroTerminated(std::u16string& out);

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace ui
