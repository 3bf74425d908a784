#pragma once
// Runs a program as a user or a script would: in a working directory of the test's choosing,
// with changes to the environment, its standard output and error kept, and a time limit after
// which it counts as hung and is killed. A test that plays the program's user starts it, acts,
// and then waits for it.
#include <sys/types.h>

#include <chrono>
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

// A program running in the background; killed when it is let go while still running.
class StartedProgram {
 public:
  // `arguments` follow argument 0, which is the program path. Output goes through files in
  // `scratch`.
  StartedProgram(const fs::path& program, const std::vector<std::string>& arguments, const Environment& environment,
                 const fs::path& workingDirectory, const fs::path& scratch);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Waits for its end, at most `limitSeconds` from its start; `seconds` counts from the start.
  ProgramRun wait(double limitSeconds);
  // Whether it has ended (and when, for wait()).
  bool ended();

 private:
  bool reap(int options);

  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  std::string startError_;
  fs::path outFile_;
  fs::path errFile_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point end_;
};

// Starts the program and waits for it (StartedProgram).
ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& arguments, const Environment& environment,
                      const fs::path& workingDirectory, double limitSeconds, const fs::path& scratch);

std::string describe(const ProgramRun& run);

}  // namespace e2e
