#include "ui/testing/WindowManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>


extern char** environ;

namespace ui::testing {

namespace {
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(20);
}  // namespace

WindowManager::WindowManager() {
  // Openbox runs its start-up command once it manages the screen: that command leaves a file.
  char directory[] = "/tmp/jex-openbox-XXXXXX";
  if (mkdtemp(directory) == nullptr) return;
  const std::string ready = std::string(directory) + "/ready";
  std::string startup = "touch " + ready;
  char program[] = "openbox";
  char option[] = "--startup";
  char* argv[] = {program, option, startup.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&pid_, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  bool started = false;
  while (!started && std::chrono::steady_clock::now() < deadline) {
    started = access(ready.c_str(), F_OK) == 0;
    int status = 0;
    if (!started && waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (!started) std::this_thread::sleep_for(kPoll);
  }
  unlink(ready.c_str());
  rmdir(directory);
  if (started) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace ui::testing
