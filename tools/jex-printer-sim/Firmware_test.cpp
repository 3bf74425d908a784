#include "tools/jex-printer-sim/Firmware.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "testing/TempDirectory.h"

namespace printersim {
namespace {

class FirmwareTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> make(const FirmwareVersions& versions, uint64_t size) {
    std::string path = (dir_ / "fw.fls").string();
    EXPECT_EQ(writeFirmware(path, versions, size), "");
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  static FirmwareReader read(const std::vector<uint8_t>& image, size_t chunk) {
    FirmwareReader reader;
    for (size_t pos = 0; pos < image.size(); pos += chunk) {
      reader.feed(std::span<const uint8_t>(image).subspan(pos, std::min(chunk, image.size() - pos)));
    }
    return reader;
  }

  jex_testing::TempDirectory dir_;
};

TEST_F(FirmwareTest, ImageIsAcceptedInAnyChunkingWithItsVersions) {
  std::vector<uint8_t> image = make({"M612_V082511_00", "OP_082511.0002", ""}, 100000);
  EXPECT_EQ(image.size(), 4 + 1 + 16 + 15 + 1 + 8 + 100000 + 4u);
  for (size_t chunk : {size_t{1}, size_t{7}, size_t{65536}, image.size()}) {
    FirmwareReader reader = read(image, chunk);
    EXPECT_EQ(reader.finish(), FirmwareReader::Verdict::Accepted) << chunk;
    EXPECT_EQ(reader.versions().aio, "M612_V082511_00");
    EXPECT_EQ(reader.versions().panel, "OP_082511.0002");
    EXPECT_EQ(reader.versions().flash, "");
  }
}

TEST_F(FirmwareTest, DamagedImagesAreRefused) {
  std::vector<uint8_t> image = make({"M612_V082511_00", "", ""}, 1000);
  std::vector<uint8_t> flipped = image;
  flipped[500] ^= 0x01;
  EXPECT_EQ(read(flipped, 64).finish(), FirmwareReader::Verdict::BadChecksum);

  std::vector<uint8_t> truncated(image.begin(), image.end() - 1);
  EXPECT_EQ(read(truncated, 64).finish(), FirmwareReader::Verdict::BadFormat);

  std::vector<uint8_t> longer = image;
  longer.push_back(0);
  EXPECT_EQ(read(longer, 64).finish(), FirmwareReader::Verdict::BadFormat);

  std::vector<uint8_t> notFirmware(2000, 'x');
  EXPECT_EQ(read(notFirmware, 64).finish(), FirmwareReader::Verdict::BadFormat);
}

TEST_F(FirmwareTest, EmptyPayloadAndBadVersions) {
  EXPECT_EQ(read(make({"A", "", ""}, 0), 3).finish(), FirmwareReader::Verdict::Accepted);
  std::string path = (dir_ / "bad.fls").string();
  EXPECT_NE(writeFirmware(path, {"", "", ""}, 10), "");
  EXPECT_NE(writeFirmware(path, {"M612 V0", "", ""}, 10), "");
  EXPECT_NE(writeFirmware(path, {"M612", std::string(65, 'p'), ""}, 10), "");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace printersim
