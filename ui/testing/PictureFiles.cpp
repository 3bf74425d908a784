#include "ui/testing/PictureFiles.h"

#include "tools/jex-assets/ByteWriter.h"

namespace ui::testing {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoSize = 40;

}  // namespace

std::vector<uint8_t> bitmapInfo(int32_t width, int32_t height, uint16_t bits) {
  jex_assets::ByteWriter out;
  out.u32(kInfoSize);
  out.u32(static_cast<uint32_t>(width));
  out.u32(static_cast<uint32_t>(height));
  out.u16(1);  // planes
  out.u16(bits);
  for (int i = 0; i < 6; ++i) out.u32(0);  // uncompressed; sizes, resolutions and colour counts unset
  return out.bytes();
}

std::vector<uint8_t> bitmapFile(int32_t width, int32_t height, uint16_t bits, const std::vector<uint8_t>& palette,
                                const std::vector<uint8_t>& rows) {
  const uint32_t offset = kFileHeaderSize + kInfoSize + static_cast<uint32_t>(palette.size());
  jex_assets::ByteWriter out;
  out.fourcc("BM");
  out.u32(offset + static_cast<uint32_t>(rows.size()));
  out.u32(0);
  out.u32(offset);
  out.append(bitmapInfo(width, height, bits));
  out.append(palette);
  out.append(rows);
  return out.bytes();
}

std::vector<uint8_t> aviFile(uint32_t frameMicroseconds, const std::vector<uint8_t>& format, size_t frames,
                             const std::vector<uint8_t>& frame) {
  jex_assets::ByteWriter out;
  const size_t riff = out.beginList("RIFF", "AVI ");
  const size_t hdrl = out.beginList("LIST", "hdrl");
  const size_t avih = out.beginChunk("avih");
  out.u32(frameMicroseconds);
  for (int i = 0; i < 3; ++i) out.u32(0);
  out.u32(static_cast<uint32_t>(frames));
  for (int i = 0; i < 9; ++i) out.u32(0);
  out.endChunk(avih);
  const size_t strl = out.beginList("LIST", "strl");
  const size_t strh = out.beginChunk("strh");
  out.fourcc("vids");
  out.fourcc("DIB ");
  out.endChunk(strh);
  const size_t strf = out.beginChunk("strf");
  out.append(format);
  out.endChunk(strf);
  out.endChunk(strl);
  out.endChunk(hdrl);
  const size_t movi = out.beginList("LIST", "movi");
  for (size_t f = 0; f < frames; ++f) {
    const size_t chunk = out.beginChunk("00db");
    out.append(frame);
    out.endChunk(chunk);
  }
  out.endChunk(movi);
  out.endChunk(riff);
  return out.bytes();
}

}  // namespace ui::testing
