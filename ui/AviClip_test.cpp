// The AVI reader on the searching animation that jex-assets makes, on damaged copies of it, and
// on clips built to go past its bounds.
#include "ui/AviClip.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/jex-assets/SearchAnimation.h"
#include "ui/testing/PictureFiles.h"

namespace ui {
namespace {

using ui::testing::aviFile;
using ui::testing::bitmapInfo;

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

// A 1-bit format with its two palette entries: frames that are small in the file and large
// decoded.
std::vector<uint8_t> oneBitFormat(int32_t width, int32_t height) {
  std::vector<uint8_t> format = bitmapInfo(width, height, 1);
  format.insert(format.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  return format;
}

TEST(AviClip, ClipsPastTheBoundsAreRefused) {
  const std::vector<uint8_t> tinyFrame(4);
  // 4096 x 1024 at one bit: 512 KiB in the file, 12 MiB decoded.
  const std::vector<uint8_t> wideFrame(size_t{512} * 1024);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;
  } cases[] = {
      {"more frames than the cap", aviFile(125000, oneBitFormat(1, 1), kMaxClipFrames + 1, tinyFrame),
       "AVI file of more than 500 frames"},
      {"frames together past the budget", aviFile(125000, oneBitFormat(4096, 1024), 3, wideFrame),
       "AVI frames of more than 32 MiB decoded"},
      {"a frame past the sides", aviFile(125000, oneBitFormat(16384, 16384), 3, tinyFrame),
       "AVI frame 0: bitmap of 16384 x 16384 pixels, more than 4096 on a side"},
      {"a frame of height INT32_MIN", aviFile(125000, oneBitFormat(1, INT32_MIN), 1, tinyFrame),
       "AVI frame 0: bitmap of 1 x 2147483648 pixels, more than 4096 on a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AviClip clip;
    std::string error;
    EXPECT_FALSE(parseAvi(c.file.data(), c.file.size(), clip, error));
    EXPECT_EQ(error, c.message);
  }
  // Right at the cap, and frames that fill the budget (two of 12 MiB), are clips.
  for (const auto& file : {aviFile(125000, oneBitFormat(1, 1), kMaxClipFrames, tinyFrame),
                           aviFile(125000, oneBitFormat(4096, 1024), 2, wideFrame)}) {
    AviClip clip;
    std::string error;
    EXPECT_TRUE(parseAvi(file.data(), file.size(), clip, error)) << error;
  }
}

// The reader keeps the file's frame time, none included; the player sets the pace.
TEST(AviClip, AZeroFrameTimeIsReadAsTheFileSaysIt) {
  const auto file = aviFile(0, oneBitFormat(1, 1), 2, std::vector<uint8_t>(4));
  AviClip clip;
  std::string error;
  ASSERT_TRUE(parseAvi(file.data(), file.size(), clip, error)) << error;
  EXPECT_EQ(clip.frameMicroseconds, 0u);
  EXPECT_EQ(clip.frames.size(), 2u);
}

}  // namespace
}  // namespace ui
