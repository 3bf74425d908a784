// JEXComm.so as the updater loads it: by path, through its one export.
#include <gtest/gtest.h>

#include "Common/JEXOptions.h"
#include "JEXComm/testing/SimulatorProcess.h"
#include "Updater/IComTarget.h"
#include "platform/DynamicLibrary.h"
#include "platform/Text.h"

namespace {

TEST(SharedLibrary, FactoryMakesAWorkingTarget) {
  std::string error;
  auto printer = jexcomm::testing::SimulatorProcess::start({"--listen", "127.0.0.2:0"}, error);
  ASSERT_TRUE(printer) << error;

  platform::LibraryHandle library = platform::loadLibrary(platform::fromUtf8(JEXCOMM_SO));
  ASSERT_NE(library, nullptr);
  auto factory = reinterpret_cast<DllGetJEXCommFunction>(platform::findSymbol(library, "DllGetJEXComm"));
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(platform::findSymbol(library, "_ZN7jexcomm9ComTargetD0Ev"), nullptr);  // nothing else is exported

  JEXOptions options;
  IComTarget* target = factory(&options);
  ASSERT_NE(target, nullptr);
  DevicePointerArray* list = nullptr;
  target->createDeviceList(&list);
  ipAddressObject entry{platform::fromUtf8(printer->endpoint())};
  IpAddressArray addresses{&entry};
  EXPECT_EQ(target->enumerateDevices(list, &addresses), 0);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_TRUE(target->verifyDevice((*list)[0]));
  const uint8_t* reply = nullptr;
  int32_t length = 0;
  target->sendCommand((*list)[0], L"A5000750E08100020013", &reply, &length);
  EXPECT_EQ(length, 15);
  EXPECT_EQ(target->auxiliaryA(7), 0);
  target->destroyDeviceList(&list);
  delete target;
}

}  // namespace
