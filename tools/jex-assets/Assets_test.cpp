// The generated package files read back as the formats their readers expect: the background
// as a 24-bit BMP of the layout's size, the animation as an uncompressed RIFF AVI whose frames
// fit the strip the selection dialog plays it in, the licences in their code pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/jex-assets/Background.h"
#include "tools/jex-assets/LicenceText.h"
#include "tools/jex-assets/SearchAnimation.h"

namespace jex_assets {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
std::string fourcc(const Bytes& b, std::size_t at) { return {b.begin() + at, b.begin() + at + 4}; }

TEST(Background, IsA24BitBmpOfTheLayoutSize) {
  const Bytes bmp = readFile(JEX_BACKGROUND);
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(u32(bmp, 2), bmp.size());
  const std::uint32_t pixels = u32(bmp, 10);
  EXPECT_EQ(u32(bmp, 14), 40u);
  EXPECT_EQ(static_cast<int>(u32(bmp, 18)), kBackgroundWidth);
  EXPECT_EQ(static_cast<int>(u32(bmp, 22)), kBackgroundHeight);
  EXPECT_EQ(u16(bmp, 26), 1u);
  EXPECT_EQ(u16(bmp, 28), 24u);
  EXPECT_EQ(u32(bmp, 30), 0u);
  const std::size_t stride = (kBackgroundWidth * 3 + 3) & ~3u;
  EXPECT_EQ(bmp.size() - pixels, stride * kBackgroundHeight);
  // The controls' area is plain white: the middle pixel (rows are stored bottom first).
  const std::size_t middle = pixels + (kBackgroundHeight / 2) * stride + (kBackgroundWidth / 2) * 3;
  EXPECT_EQ(bmp.at(middle), 255);
  EXPECT_EQ(bmp.at(middle + 1), 255);
  EXPECT_EQ(bmp.at(middle + 2), 255);
  // The band is coloured: the top-left pixel is not white.
  const std::size_t topLeft = pixels + (kBackgroundHeight - 1) * stride;
  EXPECT_FALSE(bmp.at(topLeft) == 255 && bmp.at(topLeft + 1) == 255 && bmp.at(topLeft + 2) == 255);
}

struct Chunk {
  std::string id;
  std::string listType;  // for RIFF and LIST
  std::size_t data;      // offset of the data (after the list type for lists)
  std::size_t size;      // data size, without the list type
};

// The chunks between `from` and `to`, each checked to lie inside that range.
std::vector<Chunk> chunks(const Bytes& b, std::size_t from, std::size_t to) {
  std::vector<Chunk> out;
  while (from + 8 <= to) {
    Chunk c{fourcc(b, from), "", from + 8, u32(b, from + 4)};
    if (c.data + c.size > to) {
      ADD_FAILURE() << c.id << " at " << from << " runs past its parent";
      break;
    }
    if (c.id == "RIFF" || c.id == "LIST") {
      c.listType = fourcc(b, c.data);
      c.data += 4;
      c.size -= 4;
    }
    out.push_back(c);
    from = c.data + c.size + (c.size % 2);
  }
  return out;
}

const Chunk* find(const std::vector<Chunk>& list, const std::string& id, const std::string& listType = "") {
  for (const auto& c : list) {
    if (c.id == id && c.listType == listType) return &c;
  }
  return nullptr;
}

TEST(SearchAnimation, IsAnUncompressedRiffAviThatFitsTheStrip) {
  const Bytes avi = readFile(JEX_ANIMATION);
  const auto top = chunks(avi, 0, avi.size());
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(top[0].id, "RIFF");
  ASSERT_EQ(top[0].listType, "AVI ");
  const auto riff = chunks(avi, top[0].data, top[0].data + top[0].size);

  const Chunk* hdrl = find(riff, "LIST", "hdrl");
  ASSERT_NE(hdrl, nullptr);
  const auto header = chunks(avi, hdrl->data, hdrl->data + hdrl->size);
  const Chunk* avih = find(header, "avih");
  ASSERT_NE(avih, nullptr);
  ASSERT_EQ(avih->size, 56u);
  const std::uint32_t frames = u32(avi, avih->data + 16);
  const std::uint32_t width = u32(avi, avih->data + 32);
  const std::uint32_t height = u32(avi, avih->data + 36);
  EXPECT_EQ(frames, static_cast<std::uint32_t>(kAnimationFrames));
  EXPECT_EQ(u32(avi, avih->data + 24), 1u) << "streams";
  EXPECT_LE(width, 445u);
  EXPECT_LE(height, 12u);

  const Chunk* strl = find(header, "LIST", "strl");
  ASSERT_NE(strl, nullptr);
  const auto stream = chunks(avi, strl->data, strl->data + strl->size);
  const Chunk* strh = find(stream, "strh");
  const Chunk* strf = find(stream, "strf");
  ASSERT_NE(strh, nullptr);
  ASSERT_NE(strf, nullptr);
  EXPECT_EQ(fourcc(avi, strh->data), "vids");
  EXPECT_EQ(u32(avi, strh->data + 32), frames) << "stream length";
  ASSERT_GE(strf->size, 40u + 256 * 4);
  EXPECT_EQ(u32(avi, strf->data + 4), width);
  EXPECT_EQ(u32(avi, strf->data + 8), height);
  EXPECT_EQ(u16(avi, strf->data + 14), 8u) << "bits per pixel";
  EXPECT_EQ(u32(avi, strf->data + 16), 0u) << "uncompressed";
  const std::size_t frameBytes = ((width + 3) & ~3u) * height;

  const Chunk* movi = find(riff, "LIST", "movi");
  ASSERT_NE(movi, nullptr);
  const auto movie = chunks(avi, movi->data, movi->data + movi->size);
  ASSERT_EQ(movie.size(), frames);
  for (const auto& frame : movie) {
    EXPECT_EQ(frame.id, "00db");
    EXPECT_EQ(frame.size, frameBytes);
  }

  // Every index entry points at its frame chunk, counted from the "movi" code.
  const Chunk* idx1 = find(riff, "idx1");
  ASSERT_NE(idx1, nullptr);
  ASSERT_EQ(idx1->size, frames * 16u);
  const std::size_t moviCode = movi->data - 4;
  for (std::uint32_t i = 0; i < frames; ++i) {
    const std::size_t entry = idx1->data + i * 16;
    EXPECT_EQ(fourcc(avi, entry), "00db");
    EXPECT_EQ(moviCode + u32(avi, entry + 8) + 8, movie[i].data) << "frame " << i;
    EXPECT_EQ(u32(avi, entry + 12), frameBytes);
  }
  // The pulse moves: consecutive frames differ.
  EXPECT_FALSE(std::equal(avi.begin() + movie[0].data, avi.begin() + movie[0].data + frameBytes,
                          avi.begin() + movie[1].data));
}

TEST(LicenceText, ConvertsToTheCodePageWithCrlf) {
  struct Case {
    const char* codePage;
    std::string utf8;
    std::optional<std::string> expected;
  } cases[] = {
      {"CP1252", "Größe\nEnde", std::string("Gr\xF6\xDF" "e\r\nEnde")},
      {"CP1252", "a\r\nb\n", std::string("a\r\nb\r\n")},
      {"CP1250", "Łódź", std::string("\xA3\xF3" "d\x9F")},
      {"CP1251", "Да", std::string("\xC4\xE0")},
      {"CP932", "日本", std::string("\x93\xFA\x96\x7B")},
      {"CP949", "한", std::string("\xC7\xD1")},
      {"CP1252", "Łódź", std::nullopt},      // Polish letters are not in the Western code page
      {"CP1252", "\xC3\x28", std::nullopt},  // not UTF-8
      {"NO-SUCH-CODE-PAGE", "a", std::nullopt},
      {"CP1252", "", std::string()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toAnsiCodePage(c.utf8, c.codePage), c.expected) << c.codePage << " " << c.utf8;
  }
}

}  // namespace
}  // namespace jex_assets
