// The bitmap reader: the pixel layouts a background picture comes in, faults as messages, and
// the bounds that keep a hostile header from costing memory.
#include "ui/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "testing/TempDirectory.h"
#include "ui/PictureFile.h"
#include "ui/testing/PictureFiles.h"

namespace ui {
namespace {

using ui::testing::bitmapFile;

TEST(BitmapTest, ReadsTheLayoutsTopRowFirst) {
  const Color red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
  // 24 bits, bottom-up: the first stored row is the bottom one; rows padded to 4 bytes.
  const auto bottomUp = bitmapFile(2, 2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0});
  // 8 bits with a palette, top-down.
  const auto paletted = bitmapFile(2, -2, 8, {0, 0, 255, 0, 255, 255, 255, 0}, {0, 1, 0, 0, 1, 0, 0, 0});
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
  auto truncated = bitmapFile(2, 2, 24, {}, std::vector<uint8_t>(16));
  truncated.resize(truncated.size() - 1);
  struct Case {
    std::vector<uint8_t> file;
    const char* message;
  } cases[] = {
      {{'P', 'K', 3, 4}, "not a bitmap file"},
      {bitmapFile(2, 2, 24, {}, {}), "bitmap pixels truncated"},
      {truncated, "bitmap pixels truncated"},
      {bitmapFile(2, 2, 16, {}, std::vector<uint8_t>(8)), "bitmap of 16 bits per pixel, compression 0 is not supported"},
      {bitmapFile(2, 0, 24, {}, {}), "bitmap size out of range"},
      {bitmapFile(-2, 2, 24, {}, {}), "bitmap size out of range"},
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

// Headers only: each is refused on its size before a pixel is looked for, so none needs the
// gigabytes of pixels it claims.
TEST(BitmapTest, HostileSizesAreRefusedFromTheHeader) {
  constexpr int32_t kMinHeight = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t bits;
    const char* message;
  } cases[] = {
      {"height INT32_MIN", 2, kMinHeight, 24, "bitmap of 2 x 2147483648 pixels, more than 4096 on a side"},
      {"16384 square", 16384, 16384, 24, "bitmap of 16384 x 16384 pixels, more than 4096 on a side"},
      {"one side too long, top-down", 1, -4097, 1, "bitmap of 1 x 4097 pixels, more than 4096 on a side"},
      {"row bits past 32 bits", 0x40000001, 1, 32, "bitmap of 1073741825 x 1 pixels, more than 4096 on a side"},
      {"area past 32 bits", 65536, 65536, 1, "bitmap of 65536 x 65536 pixels, more than 4096 on a side"},
      {"within the sides, past the budget", 4096, 4096, 1, "bitmap of 4096 x 4096 pixels, more than 32 MiB decoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = bitmapFile(c.width, c.height, c.bits, {0, 0, 0, 0, 255, 255, 255, 0}, {});
    Bitmap bitmap;
    std::string error;
    EXPECT_FALSE(parseBitmap(file.data(), file.size(), bitmap, error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(bitmap.pixels.empty());
  }
}

TEST(BitmapTest, PicturesAtTheBoundsAreRead) {
  struct Case {
    int32_t width;
    int32_t height;
  } cases[] = {{kMaxBitmapSide, 1}, {1, -kMaxBitmapSide}, {kMaxBitmapSide, 2730}};  // 2730 rows: just in the budget
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const size_t stride = (static_cast<size_t>(c.width) + 31) / 32 * 4;
    const size_t rows = static_cast<size_t>(std::abs(c.height));
    const auto file = bitmapFile(c.width, c.height, 1, {0, 0, 0, 0, 255, 255, 255, 0}, std::vector<uint8_t>(stride * rows));
    Bitmap bitmap;
    std::string error;
    ASSERT_TRUE(parseBitmap(file.data(), file.size(), bitmap, error)) << error;
    EXPECT_LE(bitmap.decodedBytes(), kMaxDecodedPictureBytes);
  }
}

// The file is refused on its size before it is read: a sparse file claims the bytes for free.
TEST(BitmapTest, AFileLargerThanAnyPictureIsNotRead) {
  jex_testing::TempDirectory dir;
  const std::filesystem::path big = dir / "mback.bmp";
  jex_testing::writeFile(big, "BM");
  std::filesystem::resize_file(big, kMaxPictureFileBytes + 1);
  Bitmap bitmap;
  std::string error;
  EXPECT_FALSE(loadBitmapFile(platform::fromUtf8(big.string()), bitmap, error));
  EXPECT_EQ(error, "bitmap " + big.string() + ": file of 67108865 bytes, more than the 67108864 a picture may have");
}

}  // namespace
}  // namespace ui
