#pragma once
// A whole run of the mode against the scripted updater, on a private machine (registry, temporary and
// profile directories), with virtual time and the standard output captured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/Run.h"
#include "program/run/testing/FakeUpdater.h"
#include "platform/Registry.h"
#include "platform/fake/FakeClock.h"
#include "program/gui/StatusMessenger.h"
#include "program/gui/testing/StdoutCapture.h"
#include "program/testing/TestEnvironment.h"

namespace nogui_testing {

using run_testing::addressedDevice;
using run_testing::FakeDevice;
using run_testing::FakeUpdater;
using run_testing::listedDevice;

struct RunOutput {
  int32_t result = -1;
  std::string text;
};

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() {
    const auto config = env.root() / "config.ini";
    std::ofstream(config) << "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\n";
    options.setCfgIniPath(config.wstring());
  }

  // The command line after the program path, e.g. {L"-m", L"2", L"-d", L"a,b"}.
  void commandLine(std::vector<std::wstring> arguments) {
    arguments.insert(arguments.begin(), L"jex");
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& argument : arguments) pointers.push_back(argument.c_str());
    ASSERT_EQ(options.parseCmdLine(static_cast<int32_t>(pointers.size()), pointers.data()), 0);
  }

  // Settings for N devices at once; the further workers get copies of the scripted updater.
  nogui::RunSettings parallel(int32_t workers) {
    nogui::RunSettings settings;
    settings.mode.parallel = workers;
    settings.mode.checkLateReturns = true;
    settings.moreUpdaters = [this] { return std::make_unique<FakeUpdater>(updater); };
    return settings;
  }

  RunOutput run(bool terminal = false, const nogui::RunSettings& settings = {}) {
    gui_testing::StdoutCapture capture;
    nogui::Console console(terminal);
    std::unique_ptr<StatusMessenger> messenger;
    if (options.getErrors()) messenger = std::make_unique<StatusMessenger>();
    RunOutput output;
    output.result = nogui::runNonInteractive(options, updater, console, messenger.get(), settings);
    output.text = capture.text();
    return output;
  }

  // The installed-version record, empty when there is none.
  std::wstring installedVersion() const {
    platform::RegValue value;
    if (platform::Registry().queryValue(L"Software\\TalvernInkjet\\JEX", L"Talvern_Q300-R400_Series", value) != 0) return L"";
    return value.text().value_or(L"?");
  }

  testing_env::TestEnvironment env;
  platform::FakeClock clock;
  platform::ScopedClock scopedClock{clock};
  FakeUpdater updater;
  JEXOptions options;
};

}  // namespace nogui_testing
