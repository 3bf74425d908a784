#pragma once
// Runs a program as a user or a script would: in a working directory of the test's choosing,
// with changes to the environment, its standard output and error kept, and a time limit after
// which it counts as hung and is killed.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;  // -1 unless the program exited by itself
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool hung = false;  // still running at the time limit, then killed
  double seconds = 0;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Environment changes: a value replaces or adds the variable, nullopt removes it.
using Environment = std::map<std::string, std::optional<std::string>>;

// `arguments` follow argument 0, which is the program path. Output goes through files in
// `scratch`.
ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& arguments, const Environment& environment,
                      const fs::path& workingDirectory, double limitSeconds, const fs::path& scratch);

std::string describe(const ProgramRun& run);

}  // namespace e2e
