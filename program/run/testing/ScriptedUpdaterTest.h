#pragma once
// What every test of a run against the scripted updater stands on: a private machine with a
// package configuration, virtual time, the scripted updater and the options record filled from
// a command line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "platform/Registry.h"
#include "platform/testing/FakeClock.h"
#include "program/run/testing/FakeUpdater.h"
#include "program/testing/TestEnvironment.h"

namespace run_testing {

// The options record, whose staging paths a test may point at a directory of its own.
class TestOptions : public JEXOptions {
 public:
  using JEXOptions::setStagingRoot;
};

class ScriptedUpdaterTest : public ::testing::Test {
 protected:
  ScriptedUpdaterTest() {
    const auto config = env.root() / "config.ini";
    std::ofstream(config) << "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\n";
    options.setCfgIniPath(config.wstring());
  }

  // The command line after the program path, e.g. {L"-m", L"2", L"-d", L"a,b"}; "-d" entries
  // add to those of earlier calls.
  void commandLine(std::vector<std::wstring> arguments) {
    arguments.insert(arguments.begin(), L"jex");
    std::vector<const wchar_t*> pointers;
    for (const std::wstring& argument : arguments) pointers.push_back(argument.c_str());
    ASSERT_EQ(options.parseCmdLine(static_cast<int32_t>(pointers.size()), pointers.data()), 0);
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
  TestOptions options;
};

}  // namespace run_testing
