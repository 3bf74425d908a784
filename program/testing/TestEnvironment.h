#pragma once
// What the program's tests share: a private machine (registry hive, temporary directory, profile
// directory with the log), programs packed from directories of the test's choosing, and a way to
// run them as a user would.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/PrivateMachine.h"

namespace testing_env {

namespace fs = std::filesystem;

class TestEnvironment : public jex_testing::PrivateMachine {
 public:
  TestEnvironment() = default;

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
};

// Runs `body` in a child process (a fresh copy of this one) and expects it to finish without a
// test failure: for code that keeps process-wide state, such as loaded libraries.
void runIsolated(const std::function<void()>& body);

using jex_testing::readFile;

}  // namespace testing_env
