#pragma once
// For tests: logging switched on for the scope of one test, into a private directory (its own
// registry hive and profile directory), and the lines that were written.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "platform/Registry.h"

class LogCapture {
 public:
  LogCapture() {
    char pattern[] = "/tmp/jex-log-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    setVariable("JEX_REGISTRY", (dir_ / "registry.reg").string());
    setVariable("ALLUSERSPROFILE", dir_.string());
    platform::Registry().setValue(L"Software\\Talvern", L"jexlog", platform::RegValue::dword(1));
    resetLoggerModuleForTesting();
    createLogger(logger_);
  }
  ~LogCapture() {
    delete logger_;
    resetLoggerModuleForTesting();
    for (const auto& [name, old] : saved_) {
      if (old.first) {
        setenv(name.c_str(), old.second.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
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
  void setVariable(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = {old != nullptr, old != nullptr ? old : ""};
    setenv(name.c_str(), value.c_str(), 1);
  }

  std::filesystem::path dir_;
  BasicLogger* logger_ = nullptr;
  std::map<std::string, std::pair<bool, std::string>> saved_;
};
