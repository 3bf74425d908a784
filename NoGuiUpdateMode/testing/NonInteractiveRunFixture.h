#pragma once
// A whole run of the mode against the scripted updater, with the standard output captured.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/Run.h"
#include "program/status/StatusMessenger.h"
#include "Common/testing/StdoutCapture.h"
#include "program/run/testing/ScriptedUpdaterTest.h"

namespace nogui_testing {

using run_testing::addressedDevice;
using run_testing::FakeDevice;
using run_testing::FakeUpdater;
using run_testing::listedDevice;

struct RunOutput {
  int32_t result = -1;
  std::string text;
};

class NonInteractiveRunFixture : public run_testing::ScriptedUpdaterTest {
 protected:
  // Settings for N devices at once; the further workers get copies of the scripted updater.
  nogui::RunSettings parallel(int32_t workers) {
    nogui::RunSettings settings;
    settings.mode.parallel = workers;
    settings.mode.checkLateReturns = true;
    settings.moreUpdaters = [this] { return std::make_unique<FakeUpdater>(updater); };
    return settings;
  }

  RunOutput run(bool terminal = false, const nogui::RunSettings& settings = {}) {
    jex_testing::StdoutCapture capture;
    nogui::Console console(terminal);
    std::unique_ptr<StatusMessenger> messenger;
    if (options.getErrors()) messenger = std::make_unique<StatusMessenger>();
    RunOutput output;
    output.result = nogui::runNonInteractive(options, updater, console, messenger.get(), settings);
    output.text = capture.text();
    return output;
  }
};

}  // namespace nogui_testing
