// Staging in-process: directories, purge of earlier runs, the self-extractors and their errors.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <random>

#include "Common/RsrcMgr.h"
#include "Common/testing/LogCapture.h"
#include "platform/ExecutableResources.h"
#include "program/StagingSettings.h"
#include "program/testing/TestEnvironment.h"

namespace {

using testing_env::fs::path;
namespace fs = std::filesystem;

class StagingTest : public ::testing::Test {
 protected:
  void TearDown() override { stagingSettings() = StagingSettings(); }

  // An image that carries the given resources as they are (not necessarily self-extractors).
  path imageWith(const std::vector<std::pair<uint32_t, std::string>>& resources) {
    std::string image = "runtime";
    std::vector<platform::ResourceEntry> entries;
    for (const auto& [id, data] : resources) {
      entries.push_back({id, "r", 0, image.size(), data.size()});
      image += data;
    }
    image += platform::makeResourceIndex(image.size(), entries);
    const path file = env_.root() / "image";
    std::ofstream(file, std::ios::binary) << image;
    return file;
  }
  void useImage(const path& image) { stagingSettings().imagePath = image.wstring(); }

  static mode_t modeOf(const path& p) {
    struct stat status;
    return lstat(p.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  testing_env::TestEnvironment env_;
};

TEST_F(StagingTest, StagesBothPackagesIntoFreshPrivateDirectories) {
  fs::create_directories(env_.root() / "package");
  fs::create_directories(env_.root() / "common" / "en");
  std::ofstream(env_.root() / "package" / "config.ini") << "[DeviceInfo]\n";
  std::ofstream(env_.root() / "common" / "en" / "lang.so") << "lang";
  useImage(env_.packProgram(env_.root() / "package", env_.root() / "common"));

  LogCapture log;
  RsrcMgr staging;
  ASSERT_EQ(staging.initialize(embeddedPackageSize(402), embeddedPackageSize(401)), 0);
  const std::wstring packageDir = staging.getPackagePath();
  const std::wstring commonDir = staging.getCommonPath();
  const std::wstring prefix = env_.temp().wstring() + L"/JEX_";
  ASSERT_EQ(packageDir.compare(0, prefix.size(), prefix), 0);
  ASSERT_EQ(packageDir.substr(packageDir.size() - 9), L"/Package/");
  const path root = path(packageDir).parent_path().parent_path();
  EXPECT_EQ(commonDir, root.wstring() + L"/Common/");

  EXPECT_EQ(testing_env::readFile(path(packageDir) / "config.ini"), "[DeviceInfo]\n");
  EXPECT_EQ(testing_env::readFile(path(commonDir) / "en" / "lang.so"), "lang");
  EXPECT_FALSE(fs::exists(path(packageDir) / "package.exe"));
  EXPECT_FALSE(fs::exists(path(commonDir) / "common.exe"));
  for (const path& dir : {root, path(packageDir), path(commonDir)}) EXPECT_EQ(modeOf(dir), 0700u) << dir;

  const std::vector<std::string> expected{
      "+RsrcMgr::RsrcMgr(): ",
      "-RsrcMgr::RsrcMgr(): ",
      "+RsrcMgr::initialize: ",
      "+RsrcMgr::createDirs: ",
      "RsrcMgr::createDirs: Temporary directories created successfully!",
      "-RsrcMgr::createDirs: ",
      "+RsrcMgr::extractSfxFromRsrc: ",
      "RsrcMgr::extractSfxFromRsrc: SFX written to file successfully!",
      "-RsrcMgr::extractSfxFromRsrc: ",
      "+RsrcMgr::runSfx: ",
      "RsrcMgr::runSfx: SFX execution completed successfully!",
      "-RsrcMgr::runSfx: ",
      "+RsrcMgr::cleanSfx: ",
      "RsrcMgr::cleanSfx: SFX cleaning completed successfully!",
      "-RsrcMgr::cleanSfx: ",
  };
  std::vector<std::string> lines = log.messages();
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_TRUE(log.contains("RsrcMgr::initialize: Resource initialization successful!"));
}

TEST_F(StagingTest, APackageLargerThanOneWritePieceArrivesWhole) {
  // Incompressible, so that the self-extractor spans several pieces and ends within one.
  std::string firmware(2 * 1024 * 1024 + 12345, '\0');
  std::mt19937 random(7);
  for (char& byte : firmware) byte = static_cast<char>(random());
  fs::create_directories(env_.root() / "package");
  fs::create_directories(env_.root() / "common");
  std::ofstream(env_.root() / "package" / "firmware.bin", std::ios::binary) << firmware;
  std::ofstream(env_.root() / "common" / "notes.txt") << "notes";
  useImage(env_.packProgram(env_.root() / "package", env_.root() / "common"));
  ASSERT_GT(embeddedPackageSize(401), 2u * 1024 * 1024);

  RsrcMgr staging;
  ASSERT_EQ(staging.initialize(embeddedPackageSize(402), embeddedPackageSize(401)), 0);
  EXPECT_TRUE(testing_env::readFile(path(staging.getPackagePath()) / "firmware.bin") == firmware);
}

TEST_F(StagingTest, MissingTemporaryDirectoryLeavesThePathsEmpty) {
  for (const std::string& value : {std::string(), std::string(300, 'x')}) {
    env_.environment().set("TEMP", value);
    LogCapture log;
    RsrcMgr staging;
    EXPECT_EQ(staging.initialize(100, 100), 4);
    EXPECT_EQ(staging.getPackagePath(), L"");
    EXPECT_EQ(staging.getCommonPath(), L"");
    EXPECT_TRUE(log.contains(value.empty() ? "RsrcMgr::createDirs: Error retrieving environment variable: Err code=2"
                                           : "RsrcMgr::createDirs: Error retrieving environment variable: Path buffer too small."));
    EXPECT_TRUE(log.contains("RsrcMgr::initialize: Unable to create resource directories in system temp directory."));
  }
}

TEST_F(StagingTest, AStagingRootMadeBeforehandByOthersLeavesThePathsEmpty) {
  // A link at every name the staging root can take in the next seconds, to someone's directory.
  fs::create_directories(env_.root() / "theirs" / "Common");
  const auto now = static_cast<int32_t>(std::time(nullptr));
  for (int32_t stamp = now; stamp <= now + 10; ++stamp) {
    fs::create_directory_symlink(env_.root() / "theirs", env_.temp() / ("JEX_" + std::to_string(stamp)));
  }
  LogCapture log;
  RsrcMgr staging;
  EXPECT_EQ(staging.createDirs(), 4);
  EXPECT_TRUE(log.contains("RsrcMgr::createDirs: Error creating JEX temp directory: Err code=17"));
  EXPECT_EQ(staging.getPackagePath(), L"");
  EXPECT_EQ(staging.getCommonPath(), L"");
  EXPECT_TRUE(fs::is_empty(env_.root() / "theirs" / "Common"));
}

TEST_F(StagingTest, PurgesEarlierRunsButNothingElse) {
  const path temp = env_.temp();
  // An earlier run's directory, with nested and read-only content.
  fs::create_directories(temp / "JEX_1234" / "Package" / "deep");
  std::ofstream(temp / "JEX_1234" / "Package" / "deep" / "firmware.fls") << "fw";
  chmod((temp / "JEX_1234" / "Package" / "deep" / "firmware.fls").c_str(), 0444);
  chmod((temp / "JEX_1234" / "Package" / "deep").c_str(), 0555);
  chmod((temp / "JEX_1234" / "Package").c_str(), 0500);
  fs::create_directories(temp / "OLDJEX_X");
  // What must stay: a file, a hidden directory, a link to someone's data, unrelated names.
  std::ofstream(temp / "JEX_X") << "a file";
  fs::create_directories(temp / ".JEX_hidden");
  fs::create_directories(env_.root() / "elsewhere");
  std::ofstream(env_.root() / "elsewhere" / "precious") << "data";
  fs::create_directory_symlink(env_.root() / "elsewhere", temp / "JEX_link");
  fs::create_directories(temp / "unrelated");
  if (geteuid() == 0) {
    fs::create_directories(temp / "JEX_theirs");
    std::ofstream(temp / "JEX_theirs" / "work") << "theirs";
    ASSERT_EQ(chown((temp / "JEX_theirs").c_str(), 4321, 4321), 0);
  }

  RsrcMgr staging;
  ASSERT_EQ(staging.createDirs(), 0);
  std::vector<std::string> expected{".JEX_hidden", "JEX_X", "JEX_link", "unrelated"};
  if (geteuid() == 0) expected.push_back("JEX_theirs");
  const std::string created = path(staging.getPackagePath()).parent_path().parent_path().filename().string();
  expected.push_back(created);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(env_.tempEntries(), expected);
  EXPECT_EQ(testing_env::readFile(env_.root() / "elsewhere" / "precious"), "data");
  if (geteuid() == 0) {
    EXPECT_EQ(testing_env::readFile(temp / "JEX_theirs" / "work"), "theirs");
  }
}

TEST_F(StagingTest, ADirectoryInUseIsLeftByThePurgeAndGoesOnceItsRunIsOver) {
  auto first = std::make_unique<RsrcMgr>();
  ASSERT_EQ(first->createDirs(), 0);
  const path firstRoot = path(first->getPackagePath()).parent_path().parent_path();
  std::ofstream(path(first->getPackagePath()) / "firmware.fls") << "fw";

  // Another run, perhaps in the same second: the first one's directory stays, and the second
  // one stages beside it.
  RsrcMgr second;
  ASSERT_EQ(second.createDirs(), 0);
  const path secondRoot = path(second.getPackagePath()).parent_path().parent_path();
  EXPECT_NE(secondRoot, firstRoot);
  EXPECT_EQ(testing_env::readFile(path(first->getPackagePath()) / "firmware.fls"), "fw");
  if (secondRoot.filename().string().starts_with(firstRoot.filename().string())) {
    EXPECT_EQ(secondRoot.filename().string(), firstRoot.filename().string() + "_" + std::to_string(getpid()));
  }

  // (The third may take the first one's name again, once that is free.)
  first.reset();
  RsrcMgr third;
  ASSERT_EQ(third.createDirs(), 0);
  EXPECT_FALSE(fs::exists(firstRoot / "Package" / "firmware.fls"));
  EXPECT_TRUE(fs::exists(secondRoot));
}

TEST_F(StagingTest, ARelativeTemporaryDirectoryIsTakenFromTheWorkingDirectory) {
  const path before = fs::current_path();
  fs::current_path(env_.root());
  env_.environment().set("TEMP", "temp");
  RsrcMgr staging;
  const int32_t rc = staging.createDirs();
  fs::current_path(before);
  ASSERT_EQ(rc, 0);
  const std::wstring prefix = env_.temp().wstring() + L"/JEX_";
  EXPECT_EQ(staging.getPackagePath().compare(0, prefix.size(), prefix), 0) << staging.getPackagePath();
  EXPECT_TRUE(fs::is_directory(staging.getCommonPath()));
}

TEST_F(StagingTest, ASelfExtractorThatFailsLeavesNothingOfItsPackage) {
  struct Case {
    const char* name;
    const char* ending;
    const char* status;
  };
  for (const Case& c : {Case{"exit code", "exit 3", "exit code 3"}, Case{"signal", "kill -9 $$", "signal 9"}}) {
    // It unpacks something, then fails.
    const std::string script = std::string("#!/bin/sh\necho partial > NoGuiUpdateMode.so\n") + c.ending + "\n";
    useImage(imageWith({{402, script}}));
    LogCapture log;
    RsrcMgr staging;
    testing::internal::CaptureStderr();
    EXPECT_EQ(staging.initialize(static_cast<uint32_t>(script.size()), 1), 5) << c.name;
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(log.contains(std::string("RsrcMgr::runSfx: Error: SFX process failed: ") + c.status)) << c.name;
    EXPECT_TRUE(log.contains("RsrcMgr::initialize: Error in executing 'Common' SFX package.")) << c.name;
    EXPECT_FALSE(log.contains("SFX execution completed successfully!")) << c.name;
    EXPECT_NE(console.find("jex: the self-extractor " + path(staging.getCommonPath()).string() + "common.exe failed (" +
                           c.status + ")"),
              std::string::npos)
        << c.name << ": " << console;
    EXPECT_FALSE(fs::exists(staging.getCommonPath())) << c.name;
  }
}

TEST_F(StagingTest, ResourceErrors) {
  LogCapture log;
  {
    // Size 0: nothing is written.
    RsrcMgr staging;
    ASSERT_EQ(staging.createDirs(), 0);
    EXPECT_EQ(staging.extractSfxFromRsrc(L"common.exe", staging.getCommonPath(), 402, 0), 3);
    EXPECT_TRUE(log.contains("RsrcMgr::extractSfxFromRsrc: Error: SFX Size is 0!"));
    EXPECT_FALSE(fs::exists(path(staging.getCommonPath()) / "common.exe"));
  }
  {
    // Resource 402 missing: the "Package" steps do not run.
    useImage(imageWith({{401, "package"}}));
    RsrcMgr staging;
    EXPECT_EQ(staging.initialize(10, 7), 2);
    EXPECT_TRUE(log.contains("RsrcMgr::extractSfxFromRsrc: Error: Unable to find resource: RsrcID=402, Err code=2"));
    EXPECT_TRUE(log.contains("RsrcMgr::initialize: Error in extracting 'Common' SFX file from resource."));
    EXPECT_TRUE(fs::is_empty(staging.getPackagePath()));
  }
  {
    // More bytes asked for than the resource holds.
    useImage(imageWith({{402, "tiny"}}));
    RsrcMgr staging;
    ASSERT_EQ(staging.createDirs(), 0);
    EXPECT_EQ(staging.extractSfxFromRsrc(L"common.exe", staging.getCommonPath(), 402, 5), 2);
    EXPECT_TRUE(log.contains("RsrcMgr::extractSfxFromRsrc: Error: Unable to lock resource: RsrcID=402"));
  }
  {
    // Not a program: it cannot be started.
    useImage(imageWith({{402, "not a program"}}));
    RsrcMgr staging;
    EXPECT_EQ(staging.initialize(13, 1), 5);
    EXPECT_TRUE(log.contains("RsrcMgr::runSfx: Error: Unable to create SFX process: err=8"));
    EXPECT_TRUE(log.contains("RsrcMgr::initialize: Error in executing 'Common' SFX package."));
  }
  {
    // A file that cannot be deleted is left for a later purge; staging goes on.
    RsrcMgr staging;
    ASSERT_EQ(staging.createDirs(), 0);
    EXPECT_EQ(staging.cleanSfx(L"missing.exe", staging.getCommonPath()), 0);
    EXPECT_TRUE(log.contains("RsrcMgr::cleanSfx: Error: Unable to remove SFX from temp directory"));
  }
}

TEST_F(StagingTest, ASelfExtractorThatNeverEndsIsGivenUpAndLeftRunning) {
  EXPECT_EQ(stagingSettings().sfxTimeLimitMs, 90000u);
  const path pidFile = env_.root() / "sfx.pid";
  const std::string script = "#!/bin/sh\necho $$ > '" + pidFile.string() + "'\nexec sleep 60\n";
  useImage(imageWith({{402, script}}));
  stagingSettings().sfxTimeLimitMs = 100;

  LogCapture log;
  RsrcMgr staging;
  EXPECT_EQ(staging.initialize(static_cast<uint32_t>(script.size()), 1), 6);
  EXPECT_TRUE(log.contains("RsrcMgr::runSfx: Error: Timeout reached while waiting for SFX process to complete."));
  EXPECT_TRUE(log.contains("RsrcMgr::initialize: Error in executing 'Common' SFX package."));
  const pid_t pid = std::stoi(testing_env::readFile(pidFile));
  EXPECT_EQ(kill(pid, 0), 0) << "the self-extractor must keep running";
  kill(pid, SIGKILL);
}

}  // namespace
