// Bitmap files from a package nobody checked: any bytes give an error, or a picture within the
// reader's bounds with every pixel there; never a read past the input, never an allocation the
// header alone asked for.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::Bitmap bitmap;
  std::string error;
  if (!ui::parseBitmap(data, size, bitmap, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.width > ui::kMaxBitmapSide ||
      bitmap.height > ui::kMaxBitmapSide || bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height ||
      bitmap.decodedBytes() > ui::kMaxDecodedPictureBytes) {
    std::abort();
  }
  return 0;
}
