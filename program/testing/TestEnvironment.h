#pragma once
// What the program's tests share: a private directory per test that stands in for the machine
// (registry hive, temporary directory, profile directory with the log), programs packed from
// directories of the test's choosing, and a way to run them as a user would.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/ScopedEnvironment.h"

namespace testing_env {

namespace fs = std::filesystem;

class TestEnvironment {
 public:
  // Points JEX_REGISTRY, TEMP and ALLUSERSPROFILE into a new private directory.
  TestEnvironment();
  // Restores the variables and removes the directory.
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  const fs::path& root() const { return root_; }
  fs::path temp() const { return root_ / "temp"; }
  fs::path registryFile() const { return root_ / "registry.reg"; }
  fs::path logFile() const { return root_ / "profile" / "JEXlog.txt"; }

  void setDword(const std::wstring& key, const std::wstring& name, uint32_t value);
  // Switches logging on for this machine ("jexlog" = 1).
  void enableLogging() { setDword(L"Software\\Talvern", L"jexlog", 1); }
  // The log lines without their time stamps, component columns and indentation.
  std::vector<std::string> logMessages() const;
  bool logContains(const std::string& text) const;

  // The entries of the temporary directory.
  std::vector<std::string> tempEntries() const;

  // A program packed from the two directories; the runtime and the sfx stub of the build.
  fs::path packProgram(const fs::path& packageDir, const fs::path& commonDir, const std::string& name = "jex");

  // Runs a program with the arguments (argument 0 is the program path unless given) and the
  // extra environment; returns its exit code. Standard output is kept in `output`, standard
  // error in `errors`.
  int run(const fs::path& program, const std::vector<std::string>& arguments,
          const std::map<std::string, std::string>& environment = {}, std::string* output = nullptr,
          const std::string& argument0 = "", std::string* errors = nullptr);

 private:
  fs::path root_;
  platform_testing::ScopedEnvironment environment_;
};

// Runs `body` in a child process (a fresh copy of this one) and expects it to finish without a
// test failure: for code that keeps process-wide state, such as loaded libraries.
void runIsolated(const std::function<void()>& body);

std::string readFile(const fs::path& path);

}  // namespace testing_env
