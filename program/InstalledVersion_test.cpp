#include "program/InstalledVersion.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Common/JEXOptions.h"
#include "platform/Registry.h"
#include "program/testing/TestEnvironment.h"

namespace {

const wchar_t kTalvernKey[] = L"Software\\TalvernInkjet\\JEX";
const wchar_t kVoskKey[] = L"Software\\VoskInkjet\\JEX";

class InstalledVersionTest : public ::testing::Test {
 protected:
  // Options whose devices have the given update statuses, with a config.ini of `config`.
  void prepare(JEXOptions& options, const std::vector<int32_t>& statuses, const std::string& config) {
    const auto path = env_.root() / "config.ini";
    std::ofstream(path) << config;
    options.setCfgIniPath(path.wstring());
    for (size_t i = 0; i < statuses.size(); ++i) {
      options.addDeviceToList(JEXDevice());
      options.setDeviceStatusAt(static_cast<uint32_t>(i), statuses[i]);
    }
  }
  // The registry's values under the key, as name -> (type, bytes).
  std::map<std::wstring, platform::RegValue> valuesUnder(const std::wstring& key, const std::vector<std::wstring>& names) {
    std::map<std::wstring, platform::RegValue> found;
    platform::Registry registry;
    for (const std::wstring& name : names) {
      platform::RegValue value;
      if (registry.queryValue(key, name, value) == 0) found[name] = value;
    }
    return found;
  }

  testing_env::TestEnvironment env_;
};

TEST_F(InstalledVersionTest, WritesTheVersionForTheFirstUpdatedDevice) {
  JEXOptions options;
  prepare(options, {2, 1}, "[DeviceInfo]\nVendor=Talvern\nDriverModelName=Talvern Q300-R400 Series\n");
  storeInstalledVersion(&options, L"M612_V082511_00");
  auto values = valuesUnder(kTalvernKey, {L"Talvern_Q300-R400_Series"});
  ASSERT_EQ(values.size(), 1u);
  const platform::RegValue& value = values.begin()->second;
  EXPECT_EQ(value.type, platform::RegType::Sz);
  EXPECT_EQ(value.data, platform::RegValue::string(L"M612_V082511_00").data);
  EXPECT_EQ(value.data.size(), 2 * (std::wstring(L"M612_V082511_00").size() + 1));
}

TEST_F(InstalledVersionTest, VendorSelectsTheKeyAndTheModelNameTheValue) {
  struct Case {
    const char* config;
    const wchar_t* key;   // nullptr: nothing may be written anywhere
    const wchar_t* name;
  };
  const std::vector<Case> cases{
      {"[DeviceInfo]\nVendor=Vosk\nDriverModelName=Vosk Jet 5\n", kVoskKey, L"Vosk_Jet_5"},
      {"[DeviceInfo]\nVendor=Talvern\n", kTalvernKey, L""},
      {"[A]\nDriverModelName=Two  Spaces\n[B]\nVendor=Talvern,Vosk\n", kTalvernKey, L"Two__Spaces"},
      {"[DeviceInfo]\nVendor=talvern\nDriverModelName=M\n", nullptr, L"M"},
      {"[DeviceInfo]\nDriverModelName=M\n", nullptr, L"M"},
      {"[DeviceInfo]\nVendor=Other\nDriverModelName=M\n", nullptr, L"M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    std::filesystem::remove(env_.registryFile());
    JEXOptions options;
    prepare(options, {1}, c.config);
    storeInstalledVersion(&options, L"1.0");
    for (const wchar_t* key : {kTalvernKey, kVoskKey}) {
      auto values = valuesUnder(key, {c.name});
      if (key == c.key) {
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values.begin()->second.data, platform::RegValue::string(L"1.0").data);
      } else {
        EXPECT_TRUE(values.empty());
      }
    }
  }
}

TEST_F(InstalledVersionTest, NothingWithoutAnUpdatedDeviceOrConfiguration) {
  for (const std::vector<int32_t>& statuses : {std::vector<int32_t>{}, std::vector<int32_t>{0, 2}}) {
    JEXOptions options;
    prepare(options, statuses, "[DeviceInfo]\nVendor=Talvern\nDriverModelName=M\n");
    storeInstalledVersion(&options, L"1.0");
  }
  JEXOptions missingConfig;
  missingConfig.addDeviceToList(JEXDevice());
  missingConfig.setDeviceStatusAt(0, 1);
  missingConfig.setCfgIniPath((env_.root() / "no-such.ini").wstring());
  storeInstalledVersion(&missingConfig, L"1.0");
  EXPECT_FALSE(std::filesystem::exists(env_.registryFile()));
}

}  // namespace
