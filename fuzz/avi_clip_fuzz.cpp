// AVI clips from a package nobody checked: any bytes give an error, or at least one frame and no
// more than the cap, all of one size, within the decoded budget together; never a read past the
// input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/AviClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::AviClip clip;
  std::string error;
  if (!ui::parseAvi(data, size, clip, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (clip.frames.empty() || clip.frames.size() > ui::kMaxClipFrames) std::abort();
  size_t decoded = 0;
  for (const ui::Bitmap& frame : clip.frames) {
    if (frame.width != clip.frames.front().width || frame.height != clip.frames.front().height ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
      std::abort();
    }
    decoded += frame.decodedBytes();
  }
  if (decoded > ui::kMaxDecodedPictureBytes) std::abort();
  return 0;
}
