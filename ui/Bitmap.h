#pragma once
// A picture in memory, top row first, and the reader for the uncompressed Windows bitmap files
// (1, 4, 8, 24 or 32 bits per pixel) that the package's background picture is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace ui {

// The bounds of what the reader decodes, with generous room over the package's pictures (a
// 480 x 364 background, frames of 192 x 12): anything bigger is a damaged or hostile file, and
// decoding it would cost the wizard hundreds of megabytes for nothing it can show.
constexpr int32_t kMaxBitmapSide = 4096;
// Pixels in memory: one picture, or all the frames of a clip together.
constexpr size_t kMaxDecodedPictureBytes = size_t{32} << 20;

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // width * height, row by row from the top

  Color at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  size_t decodedBytes() const { return pixels.size() * sizeof(Color); }
};

// False with a message naming the file and the fault when it is missing, truncated, in a form
// this reader does not take, or beyond the bounds above.
bool loadBitmapFile(const std::wstring& path, Bitmap& out, std::string& error);
bool parseBitmap(const uint8_t* data, size_t size, Bitmap& out, std::string& error);

}  // namespace ui
