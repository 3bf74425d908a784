#pragma once
// The run library's steps against the scripted updater, on a private machine (registry,
// temporary and profile directories), with virtual time and a recording observer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "platform/fake/FakeClock.h"
#include "program/run/UpdateRun.h"
#include "program/run/testing/FakeUpdater.h"
#include "program/run/testing/RecordingObserver.h"
#include "program/testing/TestEnvironment.h"

namespace run_testing {

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    const auto config = env.root() / "config.ini";
    std::ofstream(config) << "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\n";
    options.setCfgIniPath(config.wstring());
  }

  // The command line after the program path, e.g. {L"-m", L"3", L"-d", L"a,b"}.
  void commandLine(std::vector<std::wstring> arguments) {
    arguments.insert(arguments.begin(), L"jex");
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& argument : arguments) pointers.push_back(argument.c_str());
    options.getDeviceList().clear();
    ASSERT_EQ(options.parseCmdLine(static_cast<int32_t>(pointers.size()), pointers.data()), 0);
  }

  // The names of the devices in the options record's list, with their statuses.
  std::vector<std::pair<std::wstring, int32_t>> chosen() {
    std::vector<std::pair<std::wstring, int32_t>> devices;
    for (int32_t i = 0; i < options.getDevListSize(); ++i) {
      JEXDevice device;
      options.getDeviceAt(static_cast<uint32_t>(i), device);
      devices.emplace_back(device.getName(), device.getUpdateStatus());
    }
    return devices;
  }

  testing_env::TestEnvironment env;
  platform::FakeClock clock;
  platform::ScopedClock scopedClock{clock};
  FakeUpdater updater;
  JEXOptions options;
  RecordingObserver observer;
  RecordTrace trace{logGUIMode, [] { return L"test: "; }};
  jexrun::UpdateRun run{options, updater, observer, trace};
};

}  // namespace run_testing
