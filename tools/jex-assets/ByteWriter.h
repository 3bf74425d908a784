#pragma once
// Little-endian byte output for the Windows file formats the assets tool writes (BMP, RIFF).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace jex_assets {

class ByteWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void fourcc(std::string_view code) {
    for (char c : code) u8(static_cast<std::uint8_t>(c));
  }
  void append(const std::vector<std::uint8_t>& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }

  std::size_t size() const { return bytes_.size(); }
  // Writes v over the 4 bytes at `at` (a size field filled in once its chunk is complete).
  void patchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  // RIFF chunks: begin writes the code and a size placeholder, end fills the size in and pads
  // the chunk to an even length.
  std::size_t beginChunk(std::string_view code) {
    fourcc(code);
    const std::size_t sizeAt = size();
    u32(0);
    return sizeAt;
  }
  std::size_t beginList(std::string_view listType, std::string_view code) {
    const std::size_t sizeAt = beginChunk(listType);
    fourcc(code);
    return sizeAt;
  }
  void endChunk(std::size_t sizeAt) {
    patchU32(sizeAt, static_cast<std::uint32_t>(size() - sizeAt - 4));
    if (size() % 2 != 0) u8(0);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace jex_assets
