#include "tools/jex-printer-sim/Crc32c.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace printersim {
namespace {

uint32_t crcOf(const std::string& text) {
  Crc32c crc;
  crc.update(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return crc.value();
}

TEST(Crc32c, KnownValues) {
  EXPECT_EQ(crcOf(""), 0x00000000u);
  EXPECT_EQ(crcOf("123456789"), 0xE3069283u);
  EXPECT_EQ(crcOf(std::string(32, '\0')), 0x8A9136AAu);
}

TEST(Crc32c, PiecesGiveTheSameValueAsTheWhole) {
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  Crc32c whole;
  whole.update(data);
  for (size_t piece : {1, 3, 7, 8, 9, 64, 999}) {
    Crc32c pieces;
    for (size_t pos = 0; pos < data.size(); pos += piece) {
      pieces.update(std::span<const uint8_t>(data).subspan(pos, std::min(piece, data.size() - pos)));
    }
    EXPECT_EQ(pieces.value(), whole.value()) << piece;
  }
}

}  // namespace
}  // namespace printersim
