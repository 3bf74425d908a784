// The mode object and its library: initialize loads the updater through the program's own
// loader and answers as the GUI mode does; the shared object exports the factory. The loaders
// keep process-wide state, so each scenario runs in a child process.
#include "NoGuiUpdateMode/NoGuiUpdateMode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Common/JEXOptions.h"
#include "Common/testing/LogCapture.h"
#include "platform/DynamicLibrary.h"
#include "Common/testing/StdoutCapture.h"
#include "program/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(NoGuiUpdateModeInitialize, WithoutAnUpdaterLibraryFailsWith7AndSaysWhy) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    LogCapture log;
    jex_testing::StdoutCapture output;
    NoGuiUpdateMode mode;
    EXPECT_EQ(mode.initialize(&options), 7);
    EXPECT_EQ(mode.getUpdater(), nullptr);
    EXPECT_TRUE(log.contains("NoGuiUpdateMode::initialize(): Unable to make an Updater!"));
    EXPECT_TRUE(log.contains("IUpdater::makeUpdater(): LoadLibrary() failed on path= " +
                             (fs::path(options.getPackagePath()) / "Updater.so").string()));
    EXPECT_THAT(output.text(), HasSubstr("Error: the updater library could not be loaded from the package directory"));
  });
}

TEST(NoGuiUpdateModeInitialize, FactoryWithoutObjectFailsWith7) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    fs::copy_file(TEST_UPDATER_LIBRARY, fs::path(options.getPackagePath()) / "Updater.so");
    setenv("JEX_TEST_UPDATER", "null", 1);
    LogCapture log;
    jex_testing::StdoutCapture output;
    NoGuiUpdateMode mode;
    EXPECT_EQ(mode.initialize(&options), 7);
    EXPECT_TRUE(log.contains("NoGuiUpdateMode::initialize(): Unable to make an Updater!"));
  });
}

TEST(NoGuiUpdateModeInitialize, KeepsTheUpdaterAndReleasesItWithTheMode) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    fs::copy_file(TEST_UPDATER_LIBRARY, fs::path(options.getPackagePath()) / "Updater.so");
    const fs::path report = env.root() / "report";
    setenv("JEX_TEST_REPORT", report.c_str(), 1);
    const wchar_t* arguments[] = {L"jex", L"-m", L"2", L"-e", L"1"};
    options.parseCmdLine(5, arguments);
    LogCapture log;
    {
      NoGuiUpdateMode mode;
      EXPECT_EQ(mode.initialize(&options), 0);
      EXPECT_NE(mode.getUpdater(), nullptr);
      // Status lines were asked for.
      EXPECT_TRUE(log.contains("+StatusMessenger::StatusMessenger(): "));
    }
    EXPECT_EQ(testing_env::readFile(report), "destroyed\n");
    EXPECT_TRUE(log.contains("IUpdater::freeUpdaterLib: "));
  });
}

TEST(NoGuiUpdateModeLibrary, ExportsAFactoryThatMakesAMode) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    platform::LibraryHandle library = platform::loadLibrary(fs::path(NOGUI_SO).wstring());
    ASSERT_NE(library, nullptr);
    auto factory = reinterpret_cast<DllGetUpdateModeFunction>(platform::findSymbol(library, "DllGetUpdateMode"));
    ASSERT_NE(factory, nullptr);
    IUpdateMode* mode = factory();
    ASSERT_NE(mode, nullptr);
    jex_testing::StdoutCapture output;
    // No updater in the package directory: the library's own loader refuses, as the program's does.
    EXPECT_EQ(mode->initialize(&options), 7);
    EXPECT_EQ(mode->getUpdater(), nullptr);
    delete mode;
    EXPECT_TRUE(platform::unloadLibrary(library));
  });
}

}  // namespace
