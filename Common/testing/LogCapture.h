#pragma once
// For tests: logging switched on for the scope of one test, into a private directory (its own
// registry hive and profile directory; TEMP stays as the test set it), and the lines that were
// written.
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "platform/Registry.h"
#include "testing/LogLines.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"

class LogCapture {
 public:
  LogCapture() : dir_("log") {
    environment_.set("JEX_REGISTRY", (dir_ / "registry.reg").string());
    environment_.set("ALLUSERSPROFILE", dir_.path().string());
    platform::Registry().setValue(L"Software\\Talvern", L"jexlog", platform::RegValue::dword(1));
    resetLoggerModuleForTesting();
    createLogger(logger_);
  }
  ~LogCapture() {
    delete logger_;
    resetLoggerModuleForTesting();
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages of the lines so far, without time stamp, component column and indentation.
  std::vector<std::string> messages() const {
    return jex_testing::logMessages(jex_testing::readFile(dir_ / "JEXlog.txt"));
  }
  bool contains(const std::string& message) const { return count(message) > 0; }
  size_t count(const std::string& message) const { return jex_testing::countMessage(messages(), message); }

 private:
  jex_testing::TempDirectory dir_;
  jex_testing::ScopedEnvironment environment_;
  BasicLogger* logger_ = nullptr;
};
