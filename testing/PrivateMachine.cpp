#include "testing/PrivateMachine.h"

#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "testing/LogLines.h"

namespace jex_testing {

PrivateMachine::PrivateMachine(const std::string& tag) : root_(tag) {
  fs::create_directories(temp());
  fs::create_directories(profile());
  environment_.set("JEX_REGISTRY", registryFile().string());
  environment_.set("TEMP", temp().string());
  environment_.set("ALLUSERSPROFILE", profile().string());
}

void PrivateMachine::setDword(const std::wstring& key, const std::wstring& name, uint32_t value) {
  ASSERT_EQ(platform::Registry(registryFile().string()).setValue(key, name, platform::RegValue::dword(value)), 0);
}

std::vector<std::string> PrivateMachine::logMessages() const { return jex_testing::logMessages(readFile(logFile())); }

bool PrivateMachine::logContains(const std::string& text) const {
  return readFile(logFile()).find(text) != std::string::npos;
}

}  // namespace jex_testing
