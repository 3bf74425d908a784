#pragma once
// The run library's steps against the scripted updater, with a recording observer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/Logger.h"
#include "program/run/UpdateRun.h"
#include "program/run/testing/RecordingObserver.h"
#include "program/run/testing/ScriptedUpdaterTest.h"

namespace run_testing {

class RunFixture : public ScriptedUpdaterTest {
 protected:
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

  RecordingObserver observer;
  RecordTrace trace{logGUIMode, [] { return L"test: "; }};
  run::UpdateRun run{options, updater, observer, trace};
};

}  // namespace run_testing
