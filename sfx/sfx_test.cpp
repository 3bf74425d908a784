// Runs the real self-extractor on good, damaged and hostile archives.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ExecutableResources.h"
#include "sfx/SfxArchive.h"
#include "sfx/testing/TestArchive.h"
#include "testing/TempDirectory.h"
#include "program/packing/Packing.h"

namespace {

namespace fs = std::filesystem;

using sfx_testing::ArchiveEntry;
using jex_testing::readFile;
using sfx_testing::archiveOf;

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(work_);
    std::string error;
    ASSERT_TRUE(packing::readFile(SFX_PROGRAM, stub_, error)) << error;
  }

  // Writes the self-extractor into the work directory and runs it there without arguments.
  int run(const std::string& image) {
    const fs::path program = work_ / "package.exe";
    std::ofstream(program, std::ios::binary) << image;
    fs::permissions(program, fs::perms::owner_all);
    const std::string command = "cd '" + work_.string() + "' && ./package.exe 2>'" + (root_ / "stderr").string() + "'";
    int status = std::system(command.c_str());
    fs::remove(program);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string stderrText() { return readFile(root_ / "stderr"); }
  std::vector<std::string> workEntries() {
    std::vector<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(work_)) names.push_back(fs::relative(e.path(), work_).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Everything in the test's directory outside work/, apart from the stderr capture.
  std::vector<std::string> outsideEntries() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(root_.path())) {
      std::string name = e.path().filename().string();
      if (name != "work" && name != "stderr") names.push_back(name);
    }
    return names;
  }

  jex_testing::TempDirectory root_;
  const fs::path work_ = root_ / "work";
  std::string stub_;
};

TEST_F(SfxTest, UnpacksADirectoryMadeByJexPack) {
  fs::path source = root_ / "source";
  fs::create_directories(source / "de");
  std::ofstream(source / "config.ini") << "[Device]\nVendor=Talvern\n";
  std::ofstream(source / "de" / "lang.so", std::ios::binary) << std::string(100000, '\x7f');
  std::string archive, error;
  ASSERT_TRUE(packing::makeArchive(source.string(), archive, error)) << error;
  fs::remove_all(source);

  EXPECT_EQ(run(packing::makeSelfExtractor(stub_, archive)), 0) << stderrText();
  EXPECT_EQ(workEntries(), (std::vector<std::string>{"config.ini", "de", "de/lang.so"}));
  EXPECT_EQ(readFile(work_ / "config.ini"), "[Device]\nVendor=Talvern\n");
  EXPECT_EQ(readFile(work_ / "de" / "lang.so"), std::string(100000, '\x7f'));
}

TEST_F(SfxTest, DamagedArchivesFailWithAClearMessage) {
  const std::string archive = archiveOf({{"config.ini", std::string(5000, 'a')}, {"Updater.so", std::string(70000, 'b')}});
  struct Case {
    const char* name;
    std::string image;
    const char* message;
  };
  const std::string image = packing::makeSelfExtractor(stub_, archive);
  std::vector<Case> cases{
      {"no archive", stub_, "no archive is attached"},
      {"file cut short", image.substr(0, image.size() - 100), "no archive is attached"},
  };
  // A damaged byte inside an archive whose index still holds the original checksum.
  std::string corrupted = image;
  corrupted[stub_.size() + archive.size() / 2] ^= 0x55;
  cases.push_back({"corrupt byte", corrupted, "checksum mismatch"});
  // An archive cut short, indexed without a checksum: the decompressor notices.
  std::string cut = archive.substr(0, archive.size() / 2);
  platform::ResourceEntry entry{sfx::kArchiveResourceId, sfx::kArchiveResourceName, 0, stub_.size(), cut.size()};
  cases.push_back({"archive cut short", stub_ + cut + platform::makeResourceIndex(stub_.size() + cut.size(), {entry}),
                   "corrupt or truncated archive"});
  std::string garbage(4096, 'g');
  platform::ResourceEntry junk{sfx::kArchiveResourceId, sfx::kArchiveResourceName, 0, stub_.size(), garbage.size()};
  cases.push_back({"not an archive", stub_ + garbage + platform::makeResourceIndex(stub_.size() + garbage.size(), {junk}),
                   "archive"});

  for (const Case& c : cases) {
    EXPECT_NE(run(c.image), 0) << c.name;
    EXPECT_NE(stderrText().find(c.message), std::string::npos) << c.name << ": " << stderrText();
    EXPECT_TRUE(outsideEntries().empty()) << c.name;
    fs::remove_all(work_);
    fs::create_directory(work_);
  }
}

TEST_F(SfxTest, EachFileIsCheckedAgainstItsRecordedChecksum) {
  using sfx_testing::Recorded;
  struct Case {
    const char* name;
    Recorded recorded;
    const char* message;
    std::vector<std::string> left;  // what is in the directory after the refusal
  };
  const std::vector<Case> cases{
      {"no checksum", Recorded::NoChecksum,
       "refused entry 'flash.fls': it carries no checksum to check the written file against", {"config.ini"}},
      {"another file's checksum", Recorded::WrongChecksum, "'flash.fls' was not written as packed: checksum ",
       {"config.ini", "flash.fls"}},
  };
  for (const Case& c : cases) {
    const std::string archive =
        archiveOf({{"config.ini", "[DeviceInfo]\n"}, {"flash.fls", std::string(70000, 'f'), AE_IFREG, {}, c.recorded}});
    EXPECT_EQ(run(packing::makeSelfExtractor(stub_, archive)), 1) << c.name;
    EXPECT_NE(stderrText().find("sfx: " + std::string(c.message)), std::string::npos) << c.name << ": " << stderrText();
    EXPECT_EQ(workEntries(), c.left) << c.name;
    fs::remove_all(work_);
    fs::create_directory(work_);
  }
}

TEST_F(SfxTest, EntriesThatWouldLeaveTheDirectoryAreRefused) {
  std::vector<std::pair<const char*, std::vector<ArchiveEntry>>> cases{
      {"parent", {{"../escaped", "x"}}},
      {"nested parent", {{"sub/../../escaped", "x"}}},
      {"absolute", {{(root_ / "escaped").string(), "x"}}},
      {"symlink", {{"link", "", AE_IFLNK, root_.path().string()}, {"link/escaped", "x"}}},
      {"hard link", {{"ok", "x"}, {"hard", "", 0, (root_ / "stderr").string()}}},
      {"device", {{"dev", "", AE_IFCHR}}},
  };
  for (auto& [name, entries] : cases) {
    const std::string image = packing::makeSelfExtractor(stub_, archiveOf(entries));
    EXPECT_NE(run(image), 0) << name;
    EXPECT_NE(stderrText().find("refused entry"), std::string::npos) << name << ": " << stderrText();
    EXPECT_TRUE(outsideEntries().empty()) << name;
    EXPECT_FALSE(fs::exists(root_ / "escaped")) << name;
    fs::remove_all(work_);
    fs::create_directory(work_);
  }
}

TEST_F(SfxTest, LeadingDotPathsStayInside) {
  const std::string image =
      packing::makeSelfExtractor(stub_, archiveOf({{"./", "", AE_IFDIR}, {"./a", "", AE_IFDIR}, {"./a/b.txt", "b"}}));
  EXPECT_EQ(run(image), 0) << stderrText();
  EXPECT_EQ(readFile(work_ / "a" / "b.txt"), "b");
}

}  // namespace
