#include "ui/Bitmap.h"

#include <fstream>
#include <iterator>

#include "platform/Text.h"
#include "ui/ByteReader.h"

namespace ui {

namespace {

constexpr uint16_t kBitmapMagic = 0x4D42;  // "BM"
constexpr uint32_t kUncompressed = 0;      // BI_RGB
constexpr uint32_t kBitFields = 3;         // BI_BITFIELDS, taken for 32-bit pixels in BGRX order
constexpr int32_t kMaxSide = 16384;

}  // namespace

bool parseBitmap(const uint8_t* data, size_t size, Bitmap& out, std::string& error) {
  ByteReader in(data, size);
  uint16_t magic = 0;
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 0;
  uint32_t infoSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t compression = 0;
  if (!in.u16(magic) || magic != kBitmapMagic) {
    error = "not a bitmap file";
    return false;
  }
  if (!in.u32(fileSize) || !in.skip(4) || !in.u32(pixelOffset) || !in.u32(infoSize) || infoSize < 40 ||
      !in.u32(width) || !in.u32(height) || !in.u16(planes) || !in.u16(bitsPerPixel) || !in.u32(compression)) {
    error = "bitmap header truncated";
    return false;
  }
  const int32_t signedWidth = static_cast<int32_t>(width);
  const int32_t signedHeight = static_cast<int32_t>(height);
  const bool topDown = signedHeight < 0;
  const int32_t rows = topDown ? -signedHeight : signedHeight;
  if (signedWidth <= 0 || rows <= 0 || signedWidth > kMaxSide || rows > kMaxSide) {
    error = "bitmap size out of range";
    return false;
  }
  const bool paletted = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
  if (!(paletted || bitsPerPixel == 24 || bitsPerPixel == 32) ||
      !(compression == kUncompressed || (compression == kBitFields && bitsPerPixel == 32))) {
    error = "bitmap of " + std::to_string(bitsPerPixel) + " bits per pixel, compression " +
            std::to_string(compression) + " is not supported";
    return false;
  }
  std::vector<Color> palette;
  if (paletted) {
    ByteReader colors(data, size);
    const size_t entries = size_t{1} << bitsPerPixel;
    if (!colors.skip(14 + infoSize)) {
      error = "bitmap palette truncated";
      return false;
    }
    for (size_t i = 0; i < entries && colors.remaining() >= 4; ++i) {
      uint8_t bgrx[4];
      for (uint8_t& b : bgrx) colors.u8(b);
      palette.push_back(Color{bgrx[2], bgrx[1], bgrx[0]});
    }
  }
  const size_t stride = (static_cast<size_t>(signedWidth) * bitsPerPixel + 31) / 32 * 4;
  if (pixelOffset > size || stride * rows > size - pixelOffset) {
    error = "bitmap pixels truncated";
    return false;
  }
  out.width = signedWidth;
  out.height = rows;
  out.pixels.assign(static_cast<size_t>(signedWidth) * rows, Color{});
  for (int32_t row = 0; row < rows; ++row) {
    const uint8_t* line = data + pixelOffset + stride * (topDown ? row : rows - 1 - row);
    for (int32_t x = 0; x < signedWidth; ++x) {
      Color& pixel = out.pixels[static_cast<size_t>(row) * signedWidth + x];
      if (paletted) {
        const size_t bit = static_cast<size_t>(x) * bitsPerPixel;
        const unsigned index = (line[bit / 8] >> (8 - bitsPerPixel - bit % 8)) & ((1u << bitsPerPixel) - 1);
        pixel = index < palette.size() ? palette[index] : Color{};
      } else {
        const uint8_t* p = line + static_cast<size_t>(x) * (bitsPerPixel / 8);
        pixel = Color{p[2], p[1], p[0]};
      }
    }
  }
  return true;
}

bool loadBitmapFile(const std::wstring& path, Bitmap& out, std::string& error) {
  const std::string name = platform::toUtf8(path);
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error = "bitmap " + name + ": cannot be opened";
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!parseBitmap(bytes.data(), bytes.size(), out, error)) {
    error = "bitmap " + name + ": " + error;
    return false;
  }
  return true;
}

}  // namespace ui
