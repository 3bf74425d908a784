// The real program, packed with packages of the test's choosing, run as a user or an installer
// would run it. The non-interactive mode is a test library whose results the test chooses.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "JexVersion.h"
#include "program/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using testing_env::TestEnvironment;

// Each test owns a TestEnvironment, through which it packs programs, writes registry values, runs
// the program and reads its log and temporary entries.
class JexTest : public ::testing::Test {
 protected:
  // A program whose common package holds `modeLibrary` as "NoGuiUpdateMode.so".
  fs::path program(const std::string& modeLibrary = TEST_UPDATE_MODE_LIBRARY) {
    // Builds a package directory whose config.ini names only a vendor, and a common directory
    // holding the chosen mode library and the holder library. overwrite_existing lets a later call
    // in the same test replace the copies.
    const fs::path package = env_.root() / "package-src";
    const fs::path common = env_.root() / "common-src";
    fs::create_directories(package);
    fs::create_directories(common);
    std::ofstream(package / "config.ini") << "[DeviceInfo]\nVendor=Talvern\n";
    fs::copy_file(modeLibrary, common / "NoGuiUpdateMode.so", fs::copy_options::overwrite_existing);
    fs::copy_file(TEST_UPDATE_MODE_HOLDER_LIBRARY, common / "TestUpdateModeHolder.so",
                  fs::copy_options::overwrite_existing);
    return env_.packProgram(package, common);
  }
  // Runs mode 2 with JEX_TEST_UPDATE_MODE set to choice, such as "exec=24" or "init=5".
  int runMode2(const fs::path& jex, const std::string& choice) {
    return env_.run(jex, {"-m", "2"}, {{"JEX_TEST_UPDATE_MODE", choice}});
  }

  TestEnvironment env_;
};

// Each case sets JexRetCode under one or two keys and expects an exit code and whether a real run
// happened. A value of 5, 0, 11 or 7 ends the run with that code. A 12 under the first key does
// not end it, so a 3 under the second key still decides, and when both keys hold 12 the run goes
// on and ends with 0 from "exec=0". 4294967295 also lets the run go on.
TEST_F(JexTest, PresetExitCodeEndsTheRunAtOnce) {
  struct Case {
    std::vector<std::pair<const wchar_t*, uint32_t>> values;
    int exitCode;
    bool runs;
  };
  const std::vector<Case> cases{
      {{{L"Software\\Talvern", 5}}, 5, false},
      {{{L"Software\\Talvern", 0}}, 0, false},
      {{{L"Software\\Talvern", 11}}, 11, false},
      {{{L"Software\\Vosk", 7}}, 7, false},
      {{{L"Software\\Talvern", 12}, {L"Software\\Vosk", 3}}, 3, false},
      {{{L"Software\\Talvern", 12}, {L"Software\\Vosk", 12}}, 0, true},
      {{{L"Software\\Talvern", 4294967295u}}, 0, true},
  };
  const fs::path jex = program();
  for (const Case& c : cases) {
    // Clears the registry, log and temporary entries, so that the log and temporary checks
    // describe this case's run alone.
    fs::remove(env_.registryFile());
    fs::remove(env_.logFile());
    env_.enableLogging();
    for (const auto& [key, value] : c.values) env_.setDword(key, L"JexRetCode", value);
    for (const std::string& entry : env_.tempEntries()) fs::remove_all(env_.temp() / entry);

    const int exitCode = runMode2(jex, "exec=0");
    EXPECT_EQ(exitCode, c.exitCode) << c.values.front().second;
    EXPECT_EQ(fs::exists(env_.logFile()), c.runs) << c.values.front().second;
    // A run that goes on stages into the temporary directory, while a preset exit code ends it
    // before any entry appears there.
    EXPECT_EQ(env_.tempEntries().empty(), !c.runs) << c.values.front().second;
  }
}

// Pairs each test-library choice with the exit code it must become. A failed start gives 4 even
// when the exec result would give 2 on its own, and a failed release gives 4 after a successful
// run.
TEST_F(JexTest, UpdateModeResultsBecomeExitCodes) {
  const std::vector<std::pair<std::string, int>> cases{
      {"exec=0", 0},   {"exec=24", 2},  {"exec=18", 3},  {"exec=11", 5},  {"exec=12", 6},
      {"exec=16", 7},  {"exec=17", 8},  {"exec=25", 9},  {"exec=19", 10}, {"exec=13", 11},
      // Results without an exit code of their own.
      {"exec=3", 4},   {"exec=14", 4},  {"exec=23", 4},  {"exec=32", 4},  {"exec=9", 4},
      {"exec=-1", 4},  {"exec=1", 4},
      // No object, a failed start, a failed release after success.
      {"factory=null", 4}, {"init=5", 4}, {"init=5,exec=24", 4}, {"release=fail", 4},
  };
  const fs::path jex = program();
  for (const auto& [choice, exitCode] : cases) EXPECT_EQ(runMode2(jex, choice), exitCode) << choice;
}

// The first log line is always "Beginning JEX execution...". A normal end means the second-to-last
// line is "JEX execution complete" and the last line is empty, which holds only for "exec=0".
TEST_F(JexTest, LogOfARunAndItsEnds) {
  const fs::path jex = program();
  env_.enableLogging();
  struct Case {
    std::string choice;
    std::vector<std::string> present;
    bool normalEnd;
  };
  const std::vector<Case> cases{
      {"exec=0", {"IUpdateMode::freeUpdateModeLib: "}, true},
      {"factory=null",
       {"IUpdateMode::makeUpdateMode(): DllGetUpdateMode factory function failed to return the UpdateMode object.",
        "Error creating update mode: rc=7"},
       false},
      {"init=5", {"Error initializng update mode: rc=5"}, false},
      {"exec=24", {}, false},
  };
  for (const Case& c : cases) {
    fs::remove(env_.logFile());
    runMode2(jex, c.choice);
    std::vector<std::string> lines = env_.logMessages();
    ASSERT_FALSE(lines.empty()) << c.choice;
    EXPECT_EQ(lines.front(), "Beginning JEX execution...") << c.choice;
    for (const std::string& line : c.present) EXPECT_TRUE(env_.logContains(line)) << c.choice << ": " << line;
    // The size check comes before the indexing, so a one-line log counts as an abnormal end
    // instead of being read out of range.
    const bool ended = lines.size() >= 2 && lines[lines.size() - 2] == "JEX execution complete" && lines.back().empty();
    EXPECT_EQ(ended, c.normalEnd) << c.choice;
  }
}

// Both runs give exit 7 from "exec=16", which shows that "-m 2" was parsed whatever argument zero
// holds.
TEST_F(JexTest, ArgumentZeroIsAlwaysTheProgramPath) {
  const fs::path jex = program();
  env_.enableLogging();
  // A program name without ".EXE": the first real option still counts.
  EXPECT_EQ(env_.run(jex, {"-m", "2"}, {{"JEX_TEST_UPDATE_MODE", "exec=16"}}), 7);
  EXPECT_TRUE(env_.logContains("CmdLineOpts::parseCmdLine: App path: Not Provided"));
  EXPECT_TRUE(env_.logContains("CmdLineOpts::parseCmdLine: Command line parsing successful!"));
  fs::remove(env_.logFile());
  // The last argument to run supplies argument zero, and the log then shows it as the app path.
  EXPECT_EQ(env_.run(jex, {"-m", "2"}, {{"JEX_TEST_UPDATE_MODE", "exec=16"}}, nullptr, "C:\\Tools\\JEX.EXE"), 7);
  EXPECT_TRUE(env_.logContains("CmdLineOpts::parseCmdLine: App path: C:\\Tools\\JEX.EXE"));
}

// The test's package has no desktop backend; the real package's without a display is an
// end-to-end case.
TEST_F(JexTest, WizardModesWithoutTheirDesktopBackendSaySoInOneLine) {
  // None of the four argument lists picks a mode that works without a desktop backend, so with
  // DISPLAY empty each must exit 4 and print exactly one line to standard error matching the
  // regex.
  const fs::path jex = program();
  env_.enableLogging();
  // "-m 9" is not an app mode: the run keeps the default, the wizard.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{}, {"-m", "1"}, {"-m", "3", "-d", "x"},
                                                                                         {"-m", "9"}}) {
    fs::remove(env_.logFile());
    std::string errors;
    EXPECT_EQ(env_.run(jex, arguments, {{"DISPLAY", ""}}, nullptr, "", &errors), 4);
    EXPECT_THAT(errors, ::testing::MatchesRegex("jex: the desktop backend /[^\n]*/GuiDesktop.so cannot be loaded: no "
                                                "such file; the wizard needs it \\(use -m 2 to update without it\\)\\.\n"));
    EXPECT_TRUE(env_.logContains("Error initializng update mode: rc=7"));
  }
}

// A preset of 5 is written first, so exit code 0 shows that asking for help does not read it, and
// the missing log and temporary entries show that nothing was staged.
TEST_F(JexTest, AskedForHelpPrintsTheUsageAndDoesNothingElse) {
  const fs::path jex = program();
  env_.enableLogging();
  // A preset exit code would end a run; asking for help is not one.
  env_.setDword(L"Software\\Talvern", L"JexRetCode", 5);
  for (const char* option : {"-h", "--help", "-?"}) {
    std::string output;
    EXPECT_EQ(env_.run(jex, {option, "-m", "2"}, {}, &output), 0) << option;
    EXPECT_THAT(output, ::testing::StartsWith("Usage: jex [-m MODE]")) << option;
    EXPECT_THAT(output, ::testing::HasSubstr("\nExit codes: 0 success;")) << option;
    EXPECT_THAT(output, ::testing::HasSubstr("  ALLUSERSPROFILE  ")) << option;
    // Options of mode 2 appear in the usage text even though mode 2 is also being asked for.
    for (const char* modeTwoOption : {"\n  -p N ", "\n  -o json ", "\n  -g SECONDS "}) {
      EXPECT_THAT(output, ::testing::HasSubstr(modeTwoOption)) << option;
    }
  }
  EXPECT_FALSE(fs::exists(env_.logFile()));
  EXPECT_TRUE(env_.tempEntries().empty());
  // Anywhere else it is an option like any other unknown one.
  EXPECT_EQ(env_.run(jex, {"-m", "2", "-h"}), 5);
}

// The firmware versions are joined with "|" and followed by the driver model name; the preset of 5
// is ignored here too, and nothing is logged or staged.
TEST_F(JexTest, VersionNamesTheProgramAndItsFirmwarePackageAndDoesNothingElse) {
  const fs::path package = env_.root() / "versioned-package";
  const fs::path common = env_.root() / "versioned-common";
  fs::create_directories(package);
  fs::create_directories(common);
  std::ofstream(package / "config.ini") << "[DeviceInfo]\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\n"
                                           "[Versions]\nFirmwareVersion1=M612_V082511_00\nFirmwareVersion2=01.02\n";
  const fs::path jex = env_.packProgram(package, common);
  env_.enableLogging();
  env_.setDword(L"Software\\Talvern", L"JexRetCode", 5);
  std::string output;
  EXPECT_EQ(env_.run(jex, {"--version", "-m", "2"}, {}, &output), 0);
  EXPECT_EQ(output, "jex " + std::string(kJexVersion) +
                        "\nFirmware package: M612_V082511_00|01.02 for Talvern Q300-R400 Series\n");
  EXPECT_FALSE(fs::exists(env_.logFile()));
  EXPECT_TRUE(env_.tempEntries().empty());

  // The model's name without a driver model name; the runtime alone carries no package.
  std::ofstream(package / "config.ini") << "[DeviceInfo]\nModelName=M612\n";
  EXPECT_EQ(env_.run(env_.packProgram(package, common, "jex2"), {"--version"}, {}, &output), 0);
  EXPECT_EQ(output, "jex " + std::string(kJexVersion) + "\nFirmware package: no version for M612\n");
  // The bare runtime has no package at all, and says so in its own words.
  EXPECT_EQ(env_.run(JEX_RUNTIME, {"--version"}, {}, &output), 0);
  EXPECT_EQ(output, "jex " + std::string(kJexVersion) + "\nThis program carries no firmware package.\n");
}

// A mode library without the factory function cannot make an update mode, so the run ends with 4.
TEST_F(JexTest, MissingFactoryInTheModeLibrary) {
  const fs::path jex = program(NO_FACTORY_LIBRARY);
  env_.enableLogging();
  EXPECT_EQ(env_.run(jex, {"-m", "2"}), 4);
  EXPECT_TRUE(env_.logContains("IUpdateMode::makeUpdateMode(): GetProcAddress() failed to find DllGetUpdateMode function"));
}

// An earlier run's directory holds a read-only file in a read-only subdirectory. The single
// remaining entry, with a new name, shows that it was purged all the same; the fresh directory
// holds the unpacked files but not the packed .exe files, and only its owner may use it (0700).
TEST_F(JexTest, StagesIntoAFreshDirectoryAfterPurgingEarlierRuns) {
  const fs::path jex = program();
  fs::create_directories(env_.temp() / "JEX_1000" / "Package" / "sub");
  std::ofstream(env_.temp() / "JEX_1000" / "Package" / "sub" / "old.fls") << "old";
  chmod((env_.temp() / "JEX_1000" / "Package" / "sub" / "old.fls").c_str(), 0444);
  chmod((env_.temp() / "JEX_1000" / "Package" / "sub").c_str(), 0555);

  EXPECT_EQ(runMode2(jex, "exec=0"), 0);
  const std::vector<std::string> entries = env_.tempEntries();
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_NE(entries[0], "JEX_1000");
  const fs::path root = env_.temp() / entries[0];
  EXPECT_EQ(testing_env::readFile(root / "Package" / "config.ini"), "[DeviceInfo]\nVendor=Talvern\n");
  EXPECT_TRUE(fs::exists(root / "Common" / "NoGuiUpdateMode.so"));
  EXPECT_FALSE(fs::exists(root / "Package" / "package.exe"));
  EXPECT_FALSE(fs::exists(root / "Common" / "common.exe"));
  EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
}

// With TEMP empty, staging fails, but the run still reaches the update mode using bare file names.
// Loading the library by its bare name fails, giving rc=7 and exit 4, and nothing is left in the
// temporary directory.
TEST_F(JexTest, FailedStagingStillReachesTheUpdateModeWithBareNames) {
  const fs::path jex = program();
  env_.enableLogging();
  EXPECT_EQ(env_.run(jex, {"-m", "2"}, {{"TEMP", ""}, {"JEX_TEST_UPDATE_MODE", "exec=0"}}), 4);
  for (const char* line : {"RsrcMgr::createDirs: Error retrieving environment variable: Err code=2",
                           "RsrcMgr::initialize: Unable to create resource directories in system temp directory.",
                           "+JEXOptions::setCfgIniPath: param=config.ini.",
                           // No library is looked for on the system's path by its bare name.
                           "IUpdateMode::makeUpdateMode(): LoadLibrary() failed on path= NoGuiUpdateMode.so",
                           "Error creating update mode: rc=7"}) {
    EXPECT_TRUE(env_.logContains(line)) << line;
  }
  EXPECT_TRUE(env_.tempEntries().empty());
}

// The runtime alone carries no packed files, so extraction finds a size of 0 and the run ends with
// 4.
TEST_F(JexTest, RuntimeWithoutPackages) {
  env_.enableLogging();
  EXPECT_EQ(env_.run(JEX_RUNTIME, {"-m", "2"}), 4);
  EXPECT_TRUE(env_.logContains("RsrcMgr::extractSfxFromRsrc: Error: SFX Size is 0!"));
  EXPECT_TRUE(env_.logContains("RsrcMgr::initialize: Error in extracting 'Common' SFX file from resource."));
}

}  // namespace
