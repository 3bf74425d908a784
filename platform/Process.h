#pragma once
// Child processes: start a program in a given working directory and wait for it with a
// time-out. A wait that times out leaves the child running; it is never killed here.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Process {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;
  enum class WaitResult { Exited, Timeout, Failed };

  // Starts the program at `path` with no arguments (beyond its own name), the process's
  // environment and only the standard descriptors, in `workingDirectory`. nullptr, with the
  // last error set, when it cannot be started (ENOENT, EACCES, ...).
  static std::unique_ptr<Process> spawn(const std::wstring& path, const std::wstring& workingDirectory);

  // Closes the handle without waiting; a running child goes on running.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Waits at most `milliseconds` (real time) for the child to end. Failed sets the last error.
  WaitResult wait(uint32_t milliseconds);
  // After wait returned Exited: the exit code, or 128 + signal number when a signal ended it.
  int exitCode() const { return exitCode_; }
  // After wait returned Exited: the signal that ended the child, 0 when it exited by itself.
  int exitSignal() const { return exitSignal_; }
  int id() const { return pid_; }
  // Releases the handle: 0, or the error of the release.
  int close();

 private:
  Process(int pid, int handle) : pid_(pid), handle_(handle) {}

  int pid_;
  int handle_;
  int exitCode_ = -1;
  int exitSignal_ = 0;
};

// true when the file system that holds `path` is mounted so that no program on it may run
// (noexec): starting one there fails with EACCES.
bool forbidsPrograms(const std::wstring& path);

}  // namespace platform
