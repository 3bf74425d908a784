// The bitmap reader: the pixel layouts a background picture comes in, and faults as messages.
#include "ui/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ui {
namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

// A 2 x 2 file; rows as stored (bottom-up unless the height is negative).
std::vector<uint8_t> bitmapFile(int32_t height, uint16_t bits, const std::vector<uint8_t>& palette,
                                const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out;
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  put16(out, 0x4D42);
  put32(out, offset + static_cast<uint32_t>(rows.size()));
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, 2);
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, bits);
  for (int i = 0; i < 6; ++i) put32(out, 0);
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

TEST(BitmapTest, ReadsTheLayoutsTopRowFirst) {
  const Color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  // 24 bits, bottom-up: the first stored row is the bottom one; rows padded to 4 bytes.
  const auto bottomUp = bitmapFile(2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
  // 8 bits with a palette, top-down.
  const auto paletted = bitmapFile(-2, 8, {0, 0, 255, 0, 255, 255, 255, 0}, {0, 1, 0, 0, 1, 0, 0, 0});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<Color> pixels;
  } cases[] = {
      {"24-bit bottom-up", bottomUp, {blue, white, red, green}},
      {"8-bit top-down", paletted, {red, white, white, red}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(parseBitmap(c.file.data(), c.file.size(), bitmap, error)) << error;
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 2);
    EXPECT_EQ(bitmap.pixels, c.pixels);
  }
}

TEST(BitmapTest, FaultsAreMessages) {
  auto truncated = bitmapFile(2, 24, {}, std::vector<uint8_t>(16));
  truncated.resize(truncated.size() - 1);
  struct Case {
    std::vector<uint8_t> file;
    const char* message;
  } cases[] = {
      {{'P', 'K', 3, 4}, "not a bitmap file"},
      {bitmapFile(2, 24, {}, {}), "bitmap pixels truncated"},
      {truncated, "bitmap pixels truncated"},
      {bitmapFile(2, 16, {}, std::vector<uint8_t>(8)), "bitmap of 16 bits per pixel, compression 0 is not supported"},
      {bitmapFile(0, 24, {}, {}), "bitmap size out of range"},
  };
  for (const Case& c : cases) {
    Bitmap bitmap;
    std::string error;
    EXPECT_FALSE(parseBitmap(c.file.data(), c.file.size(), bitmap, error));
    EXPECT_EQ(error, c.message);
  }
  Bitmap bitmap;
  std::string error;
  EXPECT_FALSE(loadBitmapFile(L"/nonexistent/mback.bmp", bitmap, error));
  EXPECT_EQ(error, "bitmap /nonexistent/mback.bmp: cannot be opened");
}

}  // namespace
}  // namespace ui
