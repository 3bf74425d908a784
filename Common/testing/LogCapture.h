#pragma once
// For tests: logging switched on for the scope of one test, into a private directory (its own
// registry hive and profile directory), and the lines that were written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "platform/Registry.h"
#include "platform/testing/ScopedEnvironment.h"

class LogCapture {
 public:
  LogCapture() {
    char pattern[] = "/tmp/jex-log-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    environment_.set("JEX_REGISTRY", (dir_ / "registry.reg").string());
    environment_.set("ALLUSERSPROFILE", dir_.string());
    platform::Registry().setValue(L"Software\\Talvern", L"jexlog", platform::RegValue::dword(1));
    resetLoggerModuleForTesting();
    createLogger(logger_);
  }
  ~LogCapture() {
    delete logger_;
    resetLoggerModuleForTesting();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages of the lines so far, without time stamp, component column and indentation.
  std::vector<std::string> messages() const {
    std::ifstream in(dir_ / "JEXlog.txt", std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string message = line.size() > 50 ? line.substr(50) : std::string();
      const size_t start = message.find_first_not_of(' ');
      out.push_back(start == std::string::npos ? std::string() : message.substr(start));
    }
    return out;
  }
  bool contains(const std::string& message) const {
    for (const std::string& line : messages()) {
      if (line == message) return true;
    }
    return false;
  }
  size_t count(const std::string& message) const {
    size_t n = 0;
    for (const std::string& line : messages()) n += line == message ? 1 : 0;
    return n;
  }

 private:
  std::filesystem::path dir_;
  BasicLogger* logger_ = nullptr;
  platform_testing::ScopedEnvironment environment_;
};
