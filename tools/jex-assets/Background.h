#pragma once
// The wizard's background picture "mback.bmp": a 24-bit BMP of kBackgroundWidth x
// kBackgroundHeight pixels with a band of ink colours along the top edge, a white area for the
// controls and a thin separator above the button row. The language templates are laid out on
// exactly this size (480 x 364 pixels is 320 x 224 dialog units of 8-point Tahoma at 96 dpi).
#include <cstdint>
#include <vector>

namespace jex_assets {

constexpr int kBackgroundWidth = 480;
constexpr int kBackgroundHeight = 364;
// Pixel rows of the picture that the templates keep free of controls.
constexpr int kBandHeight = 10;
constexpr int kSeparatorY = 312;

std::vector<std::uint8_t> makeBackground();

}  // namespace jex_assets
