// The read-back check of written files, on files that went wrong in the ways a write can.
#include "sfx/WrittenFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "sfx/SfxArchive.h"
#include "testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;
using jex_testing::writeFile;

class WrittenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // More than one read piece, and incompressible.
    packed_.resize(3 * 1024 * 1024 + 17);
    std::mt19937 random(11);
    for (char& byte : packed_) byte = static_cast<char>(random());
  }

  uint32_t packedChecksum() const {
    return sfx::checksum(reinterpret_cast<const uint8_t*>(packed_.data()), packed_.size());
  }

  jex_testing::TempDirectory dir_;
  std::string packed_;
};

TEST_F(WrittenFileTest, OnlyAFileAsPackedPasses) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;  // nullptr: passes
  };
  const std::vector<Case> cases{
      {"as packed", [&](const fs::path& p) { writeFile(p, packed_); }, nullptr},
      {"cut short", [&](const fs::path& p) { writeFile(p, packed_.substr(0, packed_.size() - 1)); }, "was not written whole"},
      {"longer", [&](const fs::path& p) { writeFile(p, packed_ + "x"); }, "was not written whole"},
      {"one byte altered",
       [&](const fs::path& p) {
         std::string altered = packed_;
         altered[altered.size() / 2] ^= 1;
         writeFile(p, altered);
       },
       "was not written as packed"},
      // What a full file system left: the first half written, the rest a hole of the full length.
      {"a hole where data should be",
       [&](const fs::path& p) {
         writeFile(p, packed_.substr(0, packed_.size() / 2));
         fs::resize_file(p, packed_.size());
       },
       "was not written as packed"},
      {"missing", [](const fs::path&) {}, "cannot read back"},
      {"a link to the file as packed",
       [&](const fs::path& p) {
         writeFile(dir_ / "elsewhere", packed_);
         fs::create_symlink(dir_ / "elsewhere", p);
       },
       "cannot read back"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "flash.fls";
    c.make(file);
    std::string error;
    const int result = sfx::checkWrittenFile(file.string(), packed_.size(), packedChecksum(), error);
    if (c.error == nullptr) {
      EXPECT_EQ(result, 0) << c.name << ": " << error;
    } else {
      EXPECT_EQ(result, 1) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
      EXPECT_NE(error.find("flash.fls"), std::string::npos) << c.name << ": " << error;
    }
    fs::remove_all(file);
    fs::remove(dir_ / "elsewhere");
  }
}

TEST_F(WrittenFileTest, AnEmptyFileHasTheChecksumOfNothing) {
  writeFile(dir_ / "empty", "");
  std::string error;
  EXPECT_EQ(sfx::checkWrittenFile((dir_ / "empty").string(), 0, sfx::checksum(nullptr, 0), error), 0) << error;
}

}  // namespace
