#include "ui/Bitmap.h"

#include "platform/Text.h"
#include "ui/ByteReader.h"
#include "ui/PictureFile.h"

namespace ui {

namespace {

constexpr uint16_t kBitmapMagic = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kMinInfoSize = 40;      // BITMAPINFOHEADER
constexpr uint32_t kUncompressed = 0;      // BI_RGB
constexpr uint32_t kBitFields = 3;         // BI_BITFIELDS, taken for 32-bit pixels in BGRX order

struct BitmapHeader {
  uint32_t pixelOffset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0;
  int32_t rows = 0;
  bool topDown = false;  // a negative height: the first stored row is the top one
  uint16_t bitsPerPixel = 0;
  uint32_t compression = 0;

  bool paletted() const { return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8; }
  size_t stride() const { return (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4; }
};

std::string sizeText(int64_t width, int64_t rows) {
  return "bitmap of " + std::to_string(width) + " x " + std::to_string(rows) + " pixels";
}

// The size is checked in 64 bits: a height of INT32_MIN has no positive 32-bit counterpart.
bool checkSize(int32_t width, int32_t height, BitmapHeader& header, std::string& error) {
  const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
  if (width <= 0 || rows == 0) {
    error = "bitmap size out of range";
    return false;
  }
  if (width > kMaxBitmapSide || rows > kMaxBitmapSide) {
    error = sizeText(width, rows) + ", more than " + std::to_string(kMaxBitmapSide) + " on a side";
    return false;
  }
  if (static_cast<size_t>(width) * static_cast<size_t>(rows) * sizeof(Color) > kMaxDecodedPictureBytes) {
    error = sizeText(width, rows) + ", more than " + std::to_string(kMaxDecodedPictureBytes >> 20) + " MiB decoded";
    return false;
  }
  header.width = width;
  header.rows = static_cast<int32_t>(rows);
  header.topDown = height < 0;
  return true;
}

bool readHeader(const uint8_t* data, size_t size, BitmapHeader& header, std::string& error) {
  ByteReader in(data, size);
  uint16_t magic = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t planes = 0;
  if (!in.u16(magic) || magic != kBitmapMagic) {
    error = "not a bitmap file";
    return false;
  }
  // The file size and the reserved field are not used: the pixels are found by their offset.
  if (!in.skip(8) || !in.u32(header.pixelOffset) || !in.u32(header.infoSize) || header.infoSize < kMinInfoSize ||
      !in.u32(width) || !in.u32(height) || !in.u16(planes) || !in.u16(header.bitsPerPixel) ||
      !in.u32(header.compression)) {
    error = "bitmap header truncated";
    return false;
  }
  if (!checkSize(static_cast<int32_t>(width), static_cast<int32_t>(height), header, error)) return false;
  const uint16_t bits = header.bitsPerPixel;
  if (!(header.paletted() || bits == 24 || bits == 32) ||
      !(header.compression == kUncompressed || (header.compression == kBitFields && bits == 32))) {
    error = "bitmap of " + std::to_string(bits) + " bits per pixel, compression " +
            std::to_string(header.compression) + " is not supported";
    return false;
  }
  return true;
}

// The colour table after the info header; as many entries as the bits can index or the file holds.
bool readPalette(const uint8_t* data, size_t size, const BitmapHeader& header, std::vector<Color>& palette,
                 std::string& error) {
  ByteReader colors(data, size);
  if (!colors.skip(kFileHeaderSize + header.infoSize)) {
    error = "bitmap palette truncated";
    return false;
  }
  const size_t entries = size_t{1} << header.bitsPerPixel;
  for (size_t i = 0; i < entries && colors.remaining() >= 4; ++i) {
    uint8_t bgrx[4];
    for (uint8_t& b : bgrx) colors.u8(b);
    palette.push_back(Color{bgrx[2], bgrx[1], bgrx[0]});
  }
  return true;
}

// An index without a palette entry is black.
void decodePixels(const uint8_t* pixels, const BitmapHeader& header, const std::vector<Color>& palette,
                  Bitmap& out) {
  const size_t stride = header.stride();
  const uint16_t bits = header.bitsPerPixel;
  out.width = header.width;
  out.height = header.rows;
  out.pixels.assign(static_cast<size_t>(header.width) * header.rows, Color{});
  for (int32_t row = 0; row < header.rows; ++row) {
    const uint8_t* line = pixels + stride * (header.topDown ? row : header.rows - 1 - row);
    for (int32_t x = 0; x < header.width; ++x) {
      Color& pixel = out.pixels[static_cast<size_t>(row) * header.width + x];
      if (header.paletted()) {
        const size_t bit = static_cast<size_t>(x) * bits;
        const unsigned index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        pixel = index < palette.size() ? palette[index] : Color{};
      } else {
        const uint8_t* p = line + static_cast<size_t>(x) * (bits / 8);
        pixel = Color{p[2], p[1], p[0]};
      }
    }
  }
}

}  // namespace

bool parseBitmap(const uint8_t* data, size_t size, Bitmap& out, std::string& error) {
  BitmapHeader header;
  if (!readHeader(data, size, header, error)) return false;
  std::vector<Color> palette;
  if (header.paletted() && !readPalette(data, size, header, palette, error)) return false;
  if (header.pixelOffset > size || header.stride() * header.rows > size - header.pixelOffset) {
    error = "bitmap pixels truncated";
    return false;
  }
  decodePixels(data + header.pixelOffset, header, palette, out);
  return true;
}

bool loadBitmapFile(const std::wstring& path, Bitmap& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readPictureFile(path, bytes, error) || !parseBitmap(bytes.data(), bytes.size(), out, error)) {
    error = "bitmap " + platform::toUtf8(path) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace ui
