#include "tools/jex-assets/SearchAnimation.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "tools/jex-assets/ByteWriter.h"

namespace jex_assets {
namespace {

constexpr int kDrops = 8;
constexpr int kDropPitch = kAnimationWidth / kDrops;
static_assert(kAnimationFrames == kDrops, "one frame per drop position");
constexpr int kShades = 4;  // full ink, then three steps towards white
constexpr std::uint32_t kStride = (kAnimationWidth + 3) & ~3u;
constexpr std::uint32_t kFrameBytes = kStride * kAnimationHeight;

struct Rgb {
  int r, g, b;
};
constexpr std::array<Rgb, 4> kInks = {Rgb{0, 152, 212}, Rgb{208, 24, 124}, Rgb{232, 180, 0}, Rgb{60, 60, 60}};

// Palette: 0 is white; then kShades entries per ink.
std::uint8_t paletteIndex(int ink, int shade) { return static_cast<std::uint8_t>(1 + ink * kShades + shade); }

Rgb paletteColour(int index) {
  if (index == 0 || index > static_cast<int>(kInks.size()) * kShades) return {255, 255, 255};
  const Rgb ink = kInks[(index - 1) / kShades];
  const double toWhite = static_cast<double>((index - 1) % kShades) / kShades;
  auto channel = [&](int c) { return static_cast<int>(c + (255 - c) * toWhite + 0.5); };
  return {channel(ink.r), channel(ink.g), channel(ink.b)};
}

// A drop of 9 x 11 pixels: a round body with a point on top.
bool insideDrop(int x, int y) {
  const double px = x + 0.5;
  const double py = y + 0.5;
  constexpr double cx = 4.5;
  constexpr double cy = 7.0;
  constexpr double radius = 3.8;
  if (std::hypot(px - cx, py - cy) <= radius) return true;
  return py < cy && std::fabs(px - cx) <= radius * py / cy * 0.8;
}

// Frame f: the pulse stands on drop f; the drops behind it fade.
std::array<std::uint8_t, kFrameBytes> frame(int f) {
  std::array<std::uint8_t, kFrameBytes> pixels{};
  for (int d = 0; d < kDrops; ++d) {
    const int behind = (f - d + kDrops) % kDrops;
    const int shade = behind < kShades ? behind : kShades - 1;
    const std::uint8_t colour = paletteIndex(d % static_cast<int>(kInks.size()), shade);
    const int left = d * kDropPitch + (kDropPitch - 9) / 2;
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 9; ++x) {
        if (!insideDrop(x, y)) continue;
        const int row = kAnimationHeight - 1 - y;  // bottom row first
        pixels[row * kStride + left + x] = colour;
      }
    }
  }
  return pixels;
}

void writeBitmapInfo(ByteWriter& out) {
  out.u32(40);
  out.u32(kAnimationWidth);
  out.u32(kAnimationHeight);
  out.u16(1);
  out.u16(8);
  out.u32(0);  // uncompressed
  out.u32(kFrameBytes);
  out.u32(0);
  out.u32(0);
  out.u32(256);
  out.u32(0);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = paletteColour(i);
    out.u8(static_cast<std::uint8_t>(c.b));
    out.u8(static_cast<std::uint8_t>(c.g));
    out.u8(static_cast<std::uint8_t>(c.r));
    out.u8(0);
  }
}

}  // namespace

std::vector<std::uint8_t> makeSearchAnimation() {
  constexpr std::uint32_t kHasIndex = 0x10;
  constexpr std::uint32_t kKeyFrame = 0x10;

  ByteWriter out;
  const std::size_t riff = out.beginList("RIFF", "AVI ");
  const std::size_t hdrl = out.beginList("LIST", "hdrl");

  const std::size_t avih = out.beginChunk("avih");
  out.u32(kAnimationFrameMicroseconds);
  out.u32(kFrameBytes * (1000000 / kAnimationFrameMicroseconds + 1));
  out.u32(0);
  out.u32(kHasIndex);
  out.u32(kAnimationFrames);
  out.u32(0);
  out.u32(1);  // streams
  out.u32(kFrameBytes);
  out.u32(kAnimationWidth);
  out.u32(kAnimationHeight);
  for (int i = 0; i < 4; ++i) out.u32(0);
  out.endChunk(avih);

  const std::size_t strl = out.beginList("LIST", "strl");
  const std::size_t strh = out.beginChunk("strh");
  out.fourcc("vids");
  out.fourcc("DIB ");
  out.u32(0);
  out.u16(0);
  out.u16(0);
  out.u32(0);
  out.u32(kAnimationFrameMicroseconds);  // scale: frames per second is rate / scale
  out.u32(1000000);  // rate
  out.u32(0);
  out.u32(kAnimationFrames);
  out.u32(kFrameBytes);
  out.u32(0xFFFFFFFF);  // default quality
  out.u32(0);
  out.u16(0);
  out.u16(0);
  out.u16(kAnimationWidth);
  out.u16(kAnimationHeight);
  out.endChunk(strh);
  const std::size_t strf = out.beginChunk("strf");
  writeBitmapInfo(out);
  out.endChunk(strf);
  out.endChunk(strl);
  out.endChunk(hdrl);

  const std::size_t movi = out.beginList("LIST", "movi");
  const std::size_t moviStart = movi + 4;  // index offsets count from the list's "movi" code
  std::array<std::uint32_t, kAnimationFrames> offsets{};
  for (int f = 0; f < kAnimationFrames; ++f) {
    offsets[f] = static_cast<std::uint32_t>(out.size() - moviStart);
    const std::size_t chunk = out.beginChunk("00db");
    const auto pixels = frame(f);
    out.append({pixels.begin(), pixels.end()});
    out.endChunk(chunk);
  }
  out.endChunk(movi);

  const std::size_t idx1 = out.beginChunk("idx1");
  for (int f = 0; f < kAnimationFrames; ++f) {
    out.fourcc("00db");
    out.u32(kKeyFrame);
    out.u32(offsets[f]);
    out.u32(kFrameBytes);
  }
  out.endChunk(idx1);
  out.endChunk(riff);
  return out.bytes();
}

}  // namespace jex_assets
