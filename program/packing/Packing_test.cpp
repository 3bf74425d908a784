/*
 * Tests packing against a temporary tree made up of a package directory holding config.ini and a
 * common directory holding en/lang.so. The tests read the packed program back through
 * ExecutableResources, check the nested index inside each self-extractor, check that config.ini is
 * omitted when absent, pack a directory reached through a link, and check the refusals.
 */
#include "program/packing/Packing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ExecutableResources.h"
#include "sfx/SfxArchive.h"
#include "testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

class PackingTest : public ::testing::Test {
 protected:
  // SetUp runs before every test, so each test starts from the same two directories.
  void SetUp() override {
    fs::create_directories(dir_ / "package");
    fs::create_directories(dir_ / "common" / "en");
    std::ofstream(dir_ / "package" / "config.ini") << "[Package]\n";
    std::ofstream(dir_ / "common" / "en" / "lang.so") << "lang";
  }

  // Only the runtime bytes vary between tests; the stub is always the 8 bytes "SFX-STUB".
  packing::ProgramParts parts(const std::string& runtime) {
    return {runtime, "SFX-STUB", (dir_ / "package").string(), (dir_ / "common").string()};
  }

  // Root under which each test builds its package tree and writes its outputs.
  jex_testing::TempDirectory dir_;
};

TEST_F(PackingTest, AppendsBothSelfExtractorsToTheRuntime) {
  const fs::path out = dir_ / "jex";
  std::string error;
  ASSERT_TRUE(packing::packProgram(parts("RUNTIME-IMAGE"), out.string(), error)) << error;
  EXPECT_EQ(fs::status(out).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // After a successful pack, the temporary file has been renamed away.
  EXPECT_FALSE(fs::exists(out.string() + ".tmp"));

  auto program = platform::ExecutableResources::open(out.wstring());
  ASSERT_NE(program, nullptr);
  ASSERT_EQ(program->entries().size(), 3u);
  const platform::ResourceEntry* package = program->find(packing::kPackageResourceId);
  const platform::ResourceEntry* common = program->find(packing::kCommonResourceId);
  const platform::ResourceEntry* config = program->find(packing::kPackageConfigResourceId);
  ASSERT_TRUE(package && common && config);
  EXPECT_EQ(package->name, "package.exe");
  EXPECT_EQ(common->name, "common.exe");
  // The first resource starts right after the runtime: offset 13, the length of "RUNTIME-IMAGE".
  EXPECT_EQ(package->offset, std::string("RUNTIME-IMAGE").size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(program->data(*config)), config->size), "[Package]\n");

  // Each package is a self-extractor of its own: the stub, its archive and the archive's index.
  const uint8_t* data = program->data(*package);
  std::vector<platform::ResourceEntry> inner;
  // The package resource's bytes are parsed as a program of their own, whose index has a single
  // entry.
  ASSERT_TRUE(platform::parseResourceIndex(data, package->size, package->size, inner));
  ASSERT_EQ(inner.size(), 1u);
  // The stub occupies the bytes before the archive, so the archive's offset equals the stub's
  // length, 8.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), inner[0].offset), "SFX-STUB");
  EXPECT_EQ(inner[0].checksum, sfx::checksum(data + inner[0].offset, inner[0].size));
}

// Without config.ini in the package directory, only the two self-extractors are indexed.
TEST_F(PackingTest, APackageWithoutConfigurationCarriesNoCopyOfIt) {
  fs::remove(dir_ / "package" / "config.ini");
  const fs::path out = dir_ / "jex";
  std::string error;
  ASSERT_TRUE(packing::packProgram(parts("RUNTIME-IMAGE"), out.string(), error)) << error;
  auto program = platform::ExecutableResources::open(out.wstring());
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->entries().size(), 2u);
  EXPECT_EQ(program->find(packing::kPackageConfigResourceId), nullptr);
}

// An installed package directory may be reached through a link: its files are packed.
TEST_F(PackingTest, PacksAPackageDirectoryReachedThroughALink) {
  // The two archives can be compared byte for byte because entry names are relative and sorted.
  fs::create_directory_symlink(dir_ / "package", dir_ / "linked");
  std::string archive;
  std::string error;
  ASSERT_TRUE(packing::makeArchive((dir_ / "linked").string(), archive, error)) << error;
  std::string direct;
  ASSERT_TRUE(packing::makeArchive((dir_ / "package").string(), direct, error)) << error;
  EXPECT_EQ(archive, direct);
}

// Covers three refusals: a runtime that was already packed, a symbolic link inside the package,
// and a directory that does not exist.
TEST_F(PackingTest, RefusesWhatItCannotPackFaithfully) {
  std::string error;
  const fs::path out = dir_ / "jex";
  ASSERT_TRUE(packing::packProgram(parts("RUNTIME"), out.string(), error));
  std::string packed;
  ASSERT_TRUE(packing::readFile(out.string(), packed, error));
  // The packed output is itself passed as the runtime and must be refused.
  EXPECT_FALSE(packing::packProgram(parts(packed), (dir_ / "again").string(), error));
  EXPECT_NE(error.find("already carries resources"), std::string::npos);

  fs::create_symlink("/etc/passwd", dir_ / "package" / "link");
  EXPECT_FALSE(packing::packProgram(parts("RUNTIME"), (dir_ / "jex2").string(), error));
  EXPECT_NE(error.find("only regular files and directories"), std::string::npos) << error;
  // The link is refused while the archive is built, before any output file is opened, so nothing
  // is written.
  EXPECT_FALSE(fs::exists(dir_ / "jex2"));

  EXPECT_FALSE(packing::makeArchive((dir_ / "missing").string(), packed, error));
}

}  // namespace
