#include "platform/ExecutableResources.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/SystemError.h"
#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An "executable" of `image` followed by the given blobs and their index.
std::string packed(const std::string& image, const std::vector<std::pair<uint32_t, std::string>>& blobs) {
  std::string out = image;
  std::vector<ResourceEntry> entries;
  for (auto& [id, data] : blobs) {
    entries.push_back({id, "res" + std::to_string(id), id * 7, out.size(), data.size()});
    out += data;
  }
  return out + makeResourceIndex(out.size(), entries);
}

bool parse(const std::string& file, std::vector<ResourceEntry>& entries) {
  return parseResourceIndex(reinterpret_cast<const uint8_t*>(file.data()), file.size(), file.size(), entries);
}

TEST(ResourceIndex, RoundTrip) {
  std::string file = packed("\x7f" "ELF-image", {{401, "package bytes"}, {402, std::string(1000, 'c')}});
  std::vector<ResourceEntry> entries;
  ASSERT_TRUE(parse(file, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 401u);
  EXPECT_EQ(entries[0].name, "res401");
  EXPECT_EQ(entries[0].checksum, 401u * 7);
  EXPECT_EQ(file.substr(entries[0].offset, entries[0].size), "package bytes");
  EXPECT_EQ(entries[1].size, 1000u);
}

TEST(ResourceIndex, RejectsWhatIsNoIndex) {
  std::string good = packed("image", {{401, "data"}});
  std::vector<ResourceEntry> entries;
  EXPECT_FALSE(parse("plain executable without any index at all", entries));
  EXPECT_FALSE(parse("", entries));

  std::string truncated = good.substr(1);  // the index no longer ends where it says
  EXPECT_FALSE(parse(truncated, entries));

  std::string badMagic = good;
  badMagic.back() = 'X';
  EXPECT_FALSE(parse(badMagic, entries));

  // An entry reaching into the index or past the end of the file.
  std::string image = "image";
  std::vector<ResourceEntry> beyond{{401, "p", 0, 0, 1u << 30}};
  EXPECT_FALSE(parse(image + makeResourceIndex(image.size(), beyond), entries));
  std::vector<ResourceEntry> wrapping{{401, "p", 0, 3, ~uint64_t(0)}};
  EXPECT_FALSE(parse(image + makeResourceIndex(image.size(), wrapping), entries));

  // A name without its terminating zero.
  std::string unterminated = good;
  const size_t nameAt = unterminated.size() - kResourceTrailerSize - kResourceEntrySize + 24;
  std::memset(&unterminated[nameAt], 'n', kResourceNameMax + 1);
  EXPECT_FALSE(parse(unterminated, entries));
  EXPECT_TRUE(entries.empty());
}

TEST(ExecutableResources, MapsTheEntriesOfAFile) {
  const jex_testing::TempDirectory dir;
  fs::path file = dir / "jex";
  std::ofstream(file, std::ios::binary) << packed("image", {{402, "common"}, {401, "package"}});

  auto resources = ExecutableResources::open(file.wstring());
  ASSERT_NE(resources, nullptr);
  const ResourceEntry* package = resources->find(401);
  ASSERT_NE(package, nullptr);
  const uint8_t* data = resources->data(*package);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), package->size), "package");
  // Pages let go, from anywhere within a page, read back from the file.
  resources->releasePages(data + 1, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), package->size), "package");
  EXPECT_EQ(resources->find(403), nullptr);
  EXPECT_EQ(lastError(), ENOENT);

  std::ofstream(dir / "bare", std::ios::binary) << "no resources";
  auto bare = ExecutableResources::open((dir / "bare").wstring());
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(bare->entries().empty());

  EXPECT_EQ(ExecutableResources::open((dir / "missing").wstring()), nullptr);
  EXPECT_EQ(lastError(), ENOENT);
  EXPECT_EQ(ExecutableResources::open(dir.path().wstring()), nullptr);
}

TEST(ExecutableResources, OwnImageIsTheRunningProgram) {
  auto self = ExecutableResources::open(ExecutableResources::ownImagePath());
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(self->entries().empty());
}

}  // namespace
}  // namespace platform
