#pragma once
// A private machine for one test: its own registry hive (JEX_REGISTRY), temporary directory
// (TEMP) and profile directory with the log (ALLUSERSPROFILE), all in a TempDirectory, and the
// variables put back as they were when it ends.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/ScopedEnvironment.h"
#include "testing/TempDirectory.h"

namespace jex_testing {

class PrivateMachine {
 public:
  explicit PrivateMachine(const std::string& tag = "");
  PrivateMachine(const PrivateMachine&) = delete;
  PrivateMachine& operator=(const PrivateMachine&) = delete;

  const fs::path& root() const { return root_.path(); }
  fs::path temp() const { return root() / "temp"; }
  fs::path profile() const { return root() / "profile"; }
  fs::path registryFile() const { return root() / "registry.reg"; }
  fs::path logFile() const { return profile() / "JEXlog.txt"; }

  // For further variables of the test, restored with the machine's own.
  ScopedEnvironment& environment() { return environment_; }

  void setDword(const std::wstring& key, const std::wstring& name, uint32_t value);
  // Switches logging on ("jexlog" = 1 under Software\Talvern).
  void enableLogging() { setDword(L"Software\\Talvern", L"jexlog", 1); }

  // The log's lines as LogLines.h reads them.
  std::vector<std::string> logMessages() const;
  // Whether the log file holds `text` anywhere.
  bool logContains(const std::string& text) const;

 private:
  TempDirectory root_;
  ScopedEnvironment environment_;
};

}  // namespace jex_testing
