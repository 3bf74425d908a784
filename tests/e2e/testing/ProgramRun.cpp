#include "tests/e2e/testing/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> environmentWith(const Environment& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

StartedProgram::StartedProgram(const fs::path& program, const std::vector<std::string>& arguments,
                               const Environment& environment, const fs::path& workingDirectory, const fs::path& scratch)
    : outFile_(scratch / "run-stdout.txt"), errFile_(scratch / "run-stderr.txt") {
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = environmentWith(environment);
  std::vector<char*> argvPointers = pointersTo(argv);
  std::vector<char*> envPointers = pointersTo(envp);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
  start_ = std::chrono::steady_clock::now();
  if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argvPointers.data(), envPointers.data()) != 0) {
    pid_ = -1;
    startError_ = "cannot start " + program.string();
  }
  posix_spawn_file_actions_destroy(&actions);
}

StartedProgram::~StartedProgram() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    reap(0);
  }
}

bool StartedProgram::reap(int options) {
  if (reaped_) return true;
  for (;;) {
    const pid_t done = waitpid(pid_, &status_, options);
    if (done == pid_) {
      end_ = std::chrono::steady_clock::now();
      return reaped_ = true;
    }
    if (done < 0 && errno == EINTR) continue;
    return false;
  }
}

bool StartedProgram::ended() { return pid_ <= 0 || reap(WNOHANG); }

ProgramRun StartedProgram::wait(double limitSeconds) {
  ProgramRun run;
  if (pid_ <= 0) {
    run.errors = startError_;
    return run;
  }
  const auto deadline = start_ + std::chrono::duration<double>(limitSeconds);
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      run.hung = true;
      kill(pid_, SIGKILL);
      reap(0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds = std::chrono::duration<double>(end_ - start_).count();
  if (WIFEXITED(status_) && !run.hung) run.exitCode = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) run.signal = WTERMSIG(status_);
  run.output = readAll(outFile_);
  run.errors = readAll(errFile_);
  return run;
}

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& arguments, const Environment& environment,
                      const fs::path& workingDirectory, double limitSeconds, const fs::path& scratch) {
  return StartedProgram(program, arguments, environment, workingDirectory, scratch).wait(limitSeconds);
}

std::string describe(const ProgramRun& run) {
  std::ostringstream text;
  text << "exit " << run.exitCode;
  if (run.signal != 0) text << ", signal " << run.signal;
  if (run.hung) text << ", HUNG (killed at the limit)";
  text << ", " << run.seconds << " s\n--- stdout:\n" << run.output << "--- stderr:\n" << run.errors;
  return text.str();
}

}  // namespace e2e
