// Making the update mode and the updater in-process. The loaders keep process-wide state (a
// library is loaded once per process), so scenarios that load libraries run in a child process.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "Common/JEXOptions.h"
#include "Common/testing/LogCapture.h"
#include "Updater/IUpdater.h"
#include "program/IUpdateMode.h"
#include "program/UpdaterLoading.h"
#include "program/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

struct OptionsWithAppMode : JEXOptions {
  explicit OptionsWithAppMode(int32_t mode) { appMode_ = mode; }
};

TEST(MakeUpdateMode, TheWizardModesAreTheProgramsOwn) {
  for (int32_t appMode : {1, 3}) {
    OptionsWithAppMode options(appMode);
    int32_t rc = -1;
    IUpdateMode* mode = makeUpdateMode(&options, &rc);
    EXPECT_NE(mode, nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(mode->getUpdater(), nullptr);
    EXPECT_EQ(freeUpdateModeLib(mode, &options), 1);
  }
}

TEST(MakeUpdateMode, AppModesOutsideOneToThreeGiveNoModeSilently) {
  for (int32_t appMode : {0, 4, -1}) {
    LogCapture log;
    OptionsWithAppMode options(appMode);
    int32_t rc = -1;
    EXPECT_EQ(makeUpdateMode(&options, &rc), nullptr);
    EXPECT_EQ(rc, 7);
    EXPECT_FALSE(log.contains(
        "IUpdateMode::makeUpdateMode(): DllGetUpdateMode factory function failed to return the UpdateMode object."));
  }
}

TEST(FreeUpdateModeLib, NullModeOutsideAppModeTwoUnloadsNothing) {
  OptionsWithAppMode options(1);
  EXPECT_EQ(freeUpdateModeLib(nullptr, &options), 1);
}

TEST(MakeUpdater, WithoutAStagedPackageTheBareNameIsRefused) {
  testing_env::runIsolated([] {
    LogCapture log;
    JEXOptions options;  // staging never ran: the package path is empty
    int32_t rc = -1;
    EXPECT_EQ(makeUpdater(&options, &rc), nullptr);
    EXPECT_EQ(rc, 7);
    EXPECT_TRUE(log.contains("IUpdater::makeUpdater(): LoadLibrary() failed on path= Updater.so"));
  });
}

TEST(MakeUpdater, LibraryWithoutFactoryStaysLoaded) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    const fs::path library = fs::path(options.getPackagePath()) / "Updater.so";
    fs::copy_file(NO_FACTORY_LIBRARY, library);
    LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
      int32_t rc = -1;
      EXPECT_EQ(makeUpdater(&options, &rc), nullptr);
      EXPECT_EQ(rc, 7);
    }
    EXPECT_EQ(log.count("IUpdater::makeUpdater(): GetProcAddress() failed to find DllGetUpdater function"), 2u);
    EXPECT_NE(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  });
}

TEST(MakeUpdater, FactoryResultsAndRelease) {
  testing_env::runIsolated([] {
    testing_env::TestEnvironment env;
    JEXOptions options;
    ASSERT_EQ(options.createDirs(), 0);
    fs::copy_file(TEST_UPDATER_LIBRARY, fs::path(options.getPackagePath()) / "Updater.so");
    const fs::path report = env.root() / "report";
    env.environment().set("JEX_TEST_REPORT", report.string());
    LogCapture log;

    env.environment().set("JEX_TEST_UPDATER", "null");
    int32_t rc = -1;
    EXPECT_EQ(makeUpdater(&options, &rc), nullptr);
    EXPECT_EQ(rc, 7);
    EXPECT_TRUE(
        log.contains("IUpdater::makeUpdater(): DllGetUpdater factory function failed to return the Updater object."));

    env.environment().set("JEX_TEST_UPDATER", nullptr);
    IUpdater* updater = makeUpdater(&options, &rc);
    ASSERT_NE(updater, nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(updater->passThroughA(41), 41);
    EXPECT_NE(freeUpdaterLib(updater), 0);
    EXPECT_EQ(testing_env::readFile(report), "destroyed\n");
    EXPECT_TRUE(log.contains("IUpdater::freeUpdaterLib: "));
  });
}

}  // namespace
