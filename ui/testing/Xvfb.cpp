#include "ui/testing/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace ui::testing {

namespace {

constexpr int kFirstDisplay = 90;
constexpr int kLastDisplay = 120;
// How long a server may take to open its socket on a loaded machine.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(10);

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The pid in the server's lock file, or -1.
pid_t lockOwner(int number) {
  std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
  long pid = -1;
  lock >> pid;
  return lock ? static_cast<pid_t>(pid) : -1;
}

}  // namespace

Xvfb::Xvfb() {
  for (int number = kFirstDisplay; number <= kLastDisplay && display_.empty(); ++number) {
    if (exists("/tmp/.X" + std::to_string(number) + "-lock") ||
        exists("/tmp/.X11-unix/X" + std::to_string(number))) {
      continue;
    }
    if (start(number)) {
      display_ = ":" + std::to_string(number);
      environment_.set("DISPLAY", display_.c_str());
    }
  }
}

Xvfb::~Xvfb() { stop(); }

bool Xvfb::start(int number) {
  const std::string display = ":" + std::to_string(number);
  std::vector<std::string> args = {"Xvfb", display, "-nolisten", "tcp", "-screen", "0", "1280x1024x24"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;  // lost the display to another server
      return false;
    }
    if (exists("/tmp/.X11-unix/X" + std::to_string(number)) && lockOwner(number) == pid_) return true;
    std::this_thread::sleep_for(kPoll);
  }
  stop();
  return false;
}

void Xvfb::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

}  // namespace ui::testing
