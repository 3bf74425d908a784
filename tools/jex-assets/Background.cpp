#include "tools/jex-assets/Background.h"

#include <algorithm>
#include <array>

#include "tools/jex-assets/ByteWriter.h"

namespace jex_assets {
namespace {

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kSeparator{214, 220, 228};

// Cyan, magenta and yellow ink along the band, from left to right.
Rgb bandColour(int x) {
  static constexpr std::array<Rgb, 3> inks = {Rgb{0, 152, 212}, Rgb{208, 24, 124}, Rgb{244, 192, 16}};
  const double t = static_cast<double>(x) / (kBackgroundWidth - 1) * (inks.size() - 1);
  const std::size_t i = std::min(static_cast<std::size_t>(t), inks.size() - 2);
  return mix(inks[i], inks[i + 1], t - static_cast<double>(i));
}

Rgb pixel(int x, int y) {
  if (y < kBandHeight) return mix(bandColour(x), kWhite, 0.15 * y / kBandHeight);
  // Below the band it fades into the white area over a few rows.
  constexpr int kFade = 6;
  if (y < kBandHeight + kFade) return mix(bandColour(x), kWhite, 0.75 + 0.25 * (y - kBandHeight + 1) / kFade);
  if (y == kSeparatorY && x >= 14 && x < kBackgroundWidth - 14) return kSeparator;
  return kWhite;
}

}  // namespace

std::vector<std::uint8_t> makeBackground() {
  constexpr std::uint32_t kFileHeader = 14;
  constexpr std::uint32_t kInfoHeader = 40;
  constexpr std::uint32_t kStride = (kBackgroundWidth * 3 + 3) & ~3u;
  constexpr std::uint32_t kPixels = kStride * kBackgroundHeight;
  constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dpi

  ByteWriter out;
  out.fourcc("BM");
  out.u32(kFileHeader + kInfoHeader + kPixels);
  out.u32(0);
  out.u32(kFileHeader + kInfoHeader);
  out.u32(kInfoHeader);
  out.u32(kBackgroundWidth);
  out.u32(kBackgroundHeight);  // positive: bottom row first
  out.u16(1);
  out.u16(24);
  out.u32(0);  // uncompressed
  out.u32(kPixels);
  out.u32(kPixelsPerMetre);
  out.u32(kPixelsPerMetre);
  out.u32(0);
  out.u32(0);
  for (int y = kBackgroundHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kBackgroundWidth; ++x) {
      const Rgb c = pixel(x, y);
      out.u8(static_cast<std::uint8_t>(c.b + 0.5));
      out.u8(static_cast<std::uint8_t>(c.g + 0.5));
      out.u8(static_cast<std::uint8_t>(c.r + 0.5));
    }
    for (std::uint32_t pad = kBackgroundWidth * 3; pad < kStride; ++pad) out.u8(0);
  }
  return out.bytes();
}

}  // namespace jex_assets
