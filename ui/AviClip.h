#pragma once
// The frames of an uncompressed RIFF AVI clip (the searching animation): the first video stream's
// device-independent bitmaps, one per frame, and the time each frame shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Bitmap.h"

namespace ui {

// The searching animation has 8 frames; a clip of more is not one the wizard shows. All the
// frames together stay within kMaxDecodedPictureBytes.
constexpr size_t kMaxClipFrames = 500;

struct AviClip {
  uint32_t frameMicroseconds = 0;  // as the file says, 0 included: pacing is the player's
  std::vector<Bitmap> frames;
};

// False with a message naming the fault when the data is not a RIFF AVI, is truncated, has no
// video stream or frame, its frames are in a form the bitmap reader does not take, or it is
// beyond the bounds above.
bool parseAvi(const uint8_t* data, size_t size, AviClip& out, std::string& error);
bool loadAviFile(const std::wstring& path, AviClip& out, std::string& error);

}  // namespace ui
