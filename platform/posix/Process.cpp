#include "platform/Process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/SystemError.h"
#include "platform/Text.h"

extern char** environ;

namespace platform {

std::unique_ptr<Process> Process::spawn(const std::wstring& path, const std::wstring& workingDirectory) {
  const std::string program = toUtf8(path);
  const std::string directory = toUtf8(workingDirectory);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no inherited handles
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    setLastError(rc);
    return nullptr;
  }
  // The child stays ours (unreaped) until waited for, so its id cannot be reused meanwhile.
  int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (handle < 0) {
    int error = errno;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    setLastError(error);
    return nullptr;
  }
  return std::unique_ptr<Process>(new Process(pid, handle));
}

Process::~Process() { close(); }

Process::WaitResult Process::wait(uint32_t milliseconds) {
  if (handle_ < 0) {
    setLastError(EBADF);
    return WaitResult::Failed;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int timeout = -1;
    if (milliseconds != kInfinite) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    pollfd entry{handle_, POLLIN, 0};
    int ready = poll(&entry, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return WaitResult::Failed;
    if (ready == 0) return WaitResult::Timeout;
    break;
  }
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped < 0) return WaitResult::Failed;
  exitSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + exitSignal_;
  return WaitResult::Exited;
}

int Process::close() {
  if (handle_ < 0) return 0;
  int rc = ::close(handle_);
  handle_ = -1;
  return rc == 0 ? 0 : errno;
}

bool forbidsPrograms(const std::wstring& path) {
  struct statvfs status;
  return statvfs(toUtf8(path).c_str(), &status) == 0 && (status.f_flag & ST_NOEXEC) != 0;
}

}  // namespace platform
