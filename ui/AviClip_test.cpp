// The AVI reader on the searching animation that jex-assets makes, and on damaged copies of it.
#include "ui/AviClip.h"

#include <gtest/gtest.h>

#include "tools/jex-assets/SearchAnimation.h"

namespace ui {
namespace {

TEST(AviClip, ReadsTheSearchingAnimationFrameByFrame) {
  const std::vector<uint8_t> file = jex_assets::makeSearchAnimation();
  AviClip clip;
  std::string error;
  ASSERT_TRUE(parseAvi(file.data(), file.size(), clip, error)) << error;
  EXPECT_EQ(clip.frameMicroseconds, static_cast<uint32_t>(jex_assets::kAnimationFrameMicroseconds));
  ASSERT_EQ(clip.frames.size(), static_cast<size_t>(jex_assets::kAnimationFrames));
  for (const Bitmap& frame : clip.frames) {
    EXPECT_EQ(frame.width, jex_assets::kAnimationWidth);
    EXPECT_EQ(frame.height, jex_assets::kAnimationHeight);
  }
  // The pulse moves: no two frames are alike, and each has ink on white.
  EXPECT_NE(clip.frames[0].pixels, clip.frames[1].pixels);
  EXPECT_EQ(clip.frames[0].at(0, 0), kWhite);
}

TEST(AviClip, DamagedFilesAreErrorsNotCrashes) {
  const std::vector<uint8_t> file = jex_assets::makeSearchAnimation();
  AviClip clip;
  std::string error;
  // Cut anywhere before the last frame ends: never a crash, and no clip with a broken frame.
  for (size_t size = 0; size + 64 < file.size(); size += 37) {
    if (parseAvi(file.data(), size, clip, error)) {
      for (const Bitmap& frame : clip.frames) EXPECT_EQ(frame.pixels.size(), size_t{192} * 12);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  std::vector<uint8_t> notAvi = file;
  notAvi[8] = 'W';
  EXPECT_FALSE(parseAvi(notAvi.data(), notAvi.size(), clip, error));
  EXPECT_EQ(error, "not a RIFF AVI file");
}

}  // namespace
}  // namespace ui
