#pragma once
// A picture in memory, top row first, and the reader for the uncompressed Windows bitmap files
// (1, 4, 8, 24 or 32 bits per pixel) that the package's background picture is.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Geometry.h"

namespace ui {

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;  // width * height, row by row from the top

  Color at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False with a message naming the file and the fault when it is missing, truncated or in a form
// this reader does not take.
bool loadBitmapFile(const std::wstring& path, Bitmap& out, std::string& error);
bool parseBitmap(const uint8_t* data, size_t size, Bitmap& out, std::string& error);

}  // namespace ui
