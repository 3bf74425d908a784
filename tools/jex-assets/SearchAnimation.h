#pragma once
// The searching animation "trdrp.avi": an uncompressed RIFF AVI of 8-bit palette frames in
// which a pulse runs along a row of ink drops, again and again. The selection dialog plays it
// centred in a strip of 445 x 12 pixels, so a frame is no taller than that.
#include <cstdint>
#include <vector>

namespace jex_assets {

constexpr int kAnimationWidth = 192;
constexpr int kAnimationHeight = 12;
constexpr int kAnimationFrames = 8;  // one per drop
constexpr int kAnimationFrameMicroseconds = 125000;

std::vector<std::uint8_t> makeSearchAnimation();

}  // namespace jex_assets
