#include "JEXComm/testing/SimulatorProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace jexcomm::testing {

namespace {

constexpr int kStartTimeoutMs = 5000;

pid_t spawn(const std::vector<std::string>& args, int stdoutFd) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  pid_t pid = -1;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

std::string simulatorPath() { return JEX_PRINTER_SIM; }

bool makeFirmware(const std::vector<std::string>& args) {
  std::vector<std::string> all{simulatorPath(), "mkfw"};
  all.insert(all.end(), args.begin(), args.end());
  pid_t pid = spawn(all, -1);
  if (pid < 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::unique_ptr<SimulatorProcess> SimulatorProcess::start(const std::vector<std::string>& args, std::string& error) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::vector<std::string> all{simulatorPath(), "serve"};
  all.insert(all.end(), args.begin(), args.end());
  std::unique_ptr<SimulatorProcess> process(new SimulatorProcess());
  process->pid_ = spawn(all, pipeFds[1]);
  ::close(pipeFds[1]);
  if (process->pid_ < 0) {
    ::close(pipeFds[0]);
    error = "cannot start " + simulatorPath();
    return nullptr;
  }

  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{pipeFds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  const std::string prefix = "listening ";
  size_t end = line.find('\n');
  if (line.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos) {
    error = "the simulator did not report its address (" + line + ")";
    return nullptr;
  }
  process->endpoint_ = line.substr(prefix.size(), end - prefix.size());
  return process;
}

SimulatorProcess::~SimulatorProcess() { stop(); }

uint16_t SimulatorProcess::port() const {
  return static_cast<uint16_t>(std::stoi(endpoint_.substr(endpoint_.rfind(':') + 1)));
}

int SimulatorProcess::stop() {
  if (pid_ < 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

std::unique_ptr<SimulatorProcess> SimulatorProcess::startQuick(const std::string& listen, std::vector<std::string> args) {
  args.insert(args.begin(), {"--listen", listen, "--flash-seconds", "0.2", "--restart-seconds", "0.5"});
  std::string error;
  std::unique_ptr<SimulatorProcess> process = start(args, error);
  EXPECT_TRUE(process) << error;
  return process;
}

}  // namespace jexcomm::testing
