#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

#include "Updater/ISDUpdater.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The communication library is looked up once per process and then kept, so every scenario
// that loads one runs in a child process of its own.
void installCommLibrary(UpdaterTestWorld& world, int variant) {
  const fs::path from = fs::path(JEX_FAKE_COMM_DIR) / ("fake_jexcomm_" + std::to_string(variant)) / "JEXComm.so";
  fs::copy_file(from, fs::path(world.options.getCommonPath()) / "JEXComm.so", fs::copy_options::overwrite_existing);
}

std::string commonLibraryPath(UpdaterTestWorld& world) {
  return fs::path(world.options.getCommonPath() + L"JEXComm.so").string();
}

// Inside a scenario that returns whether it held; the child then exits with 0 or 1, after its
// world (and its temporary directory) is gone.
#define CHILD_CHECK(condition)                           \
  do {                                                   \
    if (!(condition)) {                                  \
      std::fprintf(stderr, "failed: %s\n", #condition); \
      return false;                                      \
    }                                                    \
  } while (0)

template <class Scenario>
void runInChild(Scenario scenario) {
  EXPECT_EXIT(std::_Exit(scenario() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(UpdaterLibraryDeathTest, MissingLibraryGives7AndIsTriedAgainByTheNextUpdater) {
  runInChild([] {
    UpdaterTestWorld world;
    {
      ISDUpdater first;
      CHILD_CHECK(first.initialize(&world.options) == 7);
    }
    ISDUpdater second;
    installCommLibrary(world, 1);
    CHILD_CHECK(second.initialize(&world.options) == 0);
    CHILD_CHECK(second.passThroughA(5) == 105);
    const auto texts = world.messagesOf("IComTarget::makeComTarget(): ");
    CHILD_CHECK(texts.size() == 1);
    CHILD_CHECK(texts[0] == "LoadLibrary() failed on path= " + commonLibraryPath(world));
    return true;
  });
}

TEST(UpdaterLibraryDeathTest, LibraryWithoutTheFactoryGives7AndStaysLoaded) {
  runInChild([] {
    UpdaterTestWorld world;
    installCommLibrary(world, 0);
    ISDUpdater updater;
    CHILD_CHECK(updater.initialize(&world.options) == 7);
    CHILD_CHECK(updater.passThroughA(5) == 0);  // no target: nothing reached
    CHILD_CHECK(dlopen(commonLibraryPath(world).c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr);
    CHILD_CHECK(world.messagesOf("IComTarget::makeComTarget(): ") ==
                std::vector<std::string>{"GetProcAddress() failed to find DllGetJEXComm function"});
    return true;
  });
}

TEST(UpdaterLibraryDeathTest, FactoryReturningNullGives7) {
  runInChild([] {
    UpdaterTestWorld world;
    installCommLibrary(world, 2);
    ISDUpdater updater;
    CHILD_CHECK(updater.initialize(&world.options) == 7);
    CHILD_CHECK(world.messagesOf("IComTarget::makeComTarget(): ") ==
                std::vector<std::string>{"DllGetJEXComm factory function failed to return the ComTarget object."});
    return true;
  });
}

TEST(UpdaterLibraryDeathTest, TheSharedObjectHandsOutAWorkingUpdater) {
  runInChild([] {
    UpdaterTestWorld world;
    installCommLibrary(world, 1);
    void* library = dlopen(JEX_UPDATER_SO, RTLD_NOW | RTLD_LOCAL);
    CHILD_CHECK(library != nullptr);
    auto factory = reinterpret_cast<DllGetUpdaterFunction>(dlsym(library, "DllGetUpdater"));
    CHILD_CHECK(factory != nullptr);
    CHILD_CHECK(dlsym(library, "_ZN10ISDUpdaterC1Ev") == nullptr);  // nothing else is visible
    IUpdater* updater = factory();
    CHILD_CHECK(updater != nullptr);
    CHILD_CHECK(updater->initialize(&world.options) == 0);
    CHILD_CHECK(updater->passThroughA(1) == 101);
    CHILD_CHECK(updater->passThroughB(1) == 201);
    delete updater;
    CHILD_CHECK(dlclose(library) == 0);
    // The library's own logger wrote under "Updater".
    CHILD_CHECK(world.logText().find("+ISDUpdater::initialize(): ") != std::string::npos);
    return true;
  });
}

TEST(UpdaterLibrary, DeviceListsAreTheUpdatersOwn) {
  UpdaterTestWorld world;
  ISDUpdater updater;
  DevicePointerArray* list = reinterpret_cast<DevicePointerArray*>(0x1);
  DevicePointerArray* made = updater.createDeviceList(&list);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, list);
  EXPECT_TRUE(list->empty());
  list->push_back(new JEXDevice());
  list->push_back(new JEXDevice());
  updater.destroyDeviceList(&list);  // frees the records and the list (checked under the sanitizers)
  DevicePointerArray* none = nullptr;
  updater.destroyDeviceList(&none);
  updater.reserved(-1, 42);
}

TEST(UpdaterLibrary, WithoutATargetEveryDeviceOperationAnswersNoDevice) {
  UpdaterTestWorld world;
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n[Verifications]\nCheckSpr=false\n"
                    "VerifyPIDVID=false\nExactModelMatch=false\n");
  const int32_t index = world.addDevice(L"printer");
  ISDUpdater updater;  // never initialized
  EXPECT_EQ(updater.update(&world.options, index, nullptr, false), 13);
  std::wstring version = L"stale";
  updater.getDeviceVersionString(&world.options, index, version);
  EXPECT_EQ(version, L"");
  EXPECT_TRUE(updater.isPackageNewerThanDevice(&world.options, index));
  JEXDevice device;
  int32_t status = 0;
  EXPECT_FALSE(updater.isCompatibleDevice(&world.options, &device, &status));
  EXPECT_EQ(status, 9);
  DevicePointerArray* list = nullptr;
  updater.createDeviceList(&list);
  EXPECT_EQ(updater.enumerateCompatibleDevices(&world.options, list, nullptr), 0);
  EXPECT_TRUE(list->empty());
  updater.destroyDeviceList(&list);
  EXPECT_EQ(updater.passThroughA(3), 0);
  EXPECT_EQ(updater.passThroughB(3), 0);
}

TEST(UpdaterLibrary, DeviceIndexOutOfRangeReachesNoRealDevice) {
  UpdaterTestWorld world;
  world.writeConfig("[Versions]\nFirmwareVersion1=M612_V082511_00\n");
  ISDUpdater updater;
  std::wstring version = L"stale";
  updater.getDeviceVersionString(&world.options, -1, version);
  EXPECT_EQ(version, L"");
  EXPECT_EQ(updater.update(&world.options, 7, nullptr, true), 13);
}

}  // namespace
