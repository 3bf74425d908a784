#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "platform/Clock.h"
#include "platform/OwnedFd.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/Thread.h"

namespace platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kFilePrefix[] = "jex-mutex-";
constexpr size_t kMaxFileName = 255;
constexpr uint32_t kMaxHolds = 0x7FFFFFFF;
constexpr uint32_t kFirstPauseMs = 1;
constexpr uint32_t kLongestPauseMs = 16;

// The in-process side of one named mutex: one per lock file and process, shared by every
// NamedMutex object opened on the name.
struct LockState {
  std::string path;  // empty for an unnamed mutex
  bool everyone = false;
  std::mutex mutex;
  std::condition_variable released;
  // The thread that holds the mutex or is taking the lock file's lock; 0 when none.
  uint32_t owner = 0;
  uint32_t holds = 0;
  // None for an unnamed mutex, and in a forked child until its first wait opens it afresh.
  OwnedFd fd;
};

// Every live state of the process. Never destroyed: threads may still take or give up
// locks while static objects are being destroyed. It sits in static storage and holds no
// heap memory once its last state is gone, so a shared object that is unloaded (the
// libraries the program loads) leaves nothing of it behind.
struct StateTable {
  std::mutex mutex;
  std::vector<std::weak_ptr<LockState>> states;
  std::wstring directory;  // empty: the machine-wide one
  std::vector<std::shared_ptr<LockState>> lockedForFork;
};

void prepareFork();
void parentAfterFork();
void childAfterFork();

StateTable& table() {
  alignas(StateTable) static unsigned char storage[sizeof(StateTable)];
  static StateTable* const created = [] {
    auto* states = new (storage) StateTable;
    pthread_atfork(prepareFork, parentAfterFork, childAfterFork);
    return states;
  }();
  return *created;
}

// The states a thread holds. When the thread ends its holds are given up, so the next
// waiter gets the mutex (a Windows mutex is abandoned the same way) and a later thread
// that happens to get the same id never inherits them.
// The main thread's list ends before static destructors run; a lock taken after that (a
// destructor that logs) is not tracked, rather than written into the freed list.
struct HeldStates {
  std::vector<std::shared_ptr<LockState>> states;
  bool ended = false;
  ~HeldStates();
  void add(const std::shared_ptr<LockState>& state) {
    if (!ended) states.push_back(state);
  }
};
thread_local HeldStates held;

bool unlockFile(int fd) {
  struct flock request {};
  request.l_type = F_UNLCK;
  request.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

HeldStates::~HeldStates() {
  for (const std::shared_ptr<LockState>& state : states) {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->holds == 0) continue;
    if (state->fd.valid()) unlockFile(state->fd.get());
    state->holds = 0;
    state->owner = 0;
    state->released.notify_all();
  }
  std::vector<std::shared_ptr<LockState>>().swap(states);
  ended = true;
}

// A forked child shares its parent's open file descriptions, and with them the parent's
// locks: it must open its lock files afresh and start with no holds. Every state is locked
// across the fork so the child never sees one half-changed.
void prepareFork() {
  StateTable& states = table();
  states.mutex.lock();
  for (const std::weak_ptr<LockState>& weak : states.states) {
    if (std::shared_ptr<LockState> state = weak.lock()) {
      state->mutex.lock();
      states.lockedForFork.push_back(std::move(state));
    }
  }
}

void parentAfterFork() {
  StateTable& states = table();
  for (const std::shared_ptr<LockState>& state : states.lockedForFork) state->mutex.unlock();
  std::vector<std::shared_ptr<LockState>>().swap(states.lockedForFork);
  states.mutex.unlock();
}

void childAfterFork() {
  StateTable& states = table();
  for (const std::shared_ptr<LockState>& state : states.lockedForFork) {
    state->fd.close();  // the parent's lock, if any, stays the parent's
    state->owner = 0;
    state->holds = 0;
    // The parent's waiters do not exist here; a fresh variable forgets them.
    new (&state->released) std::condition_variable();
    state->mutex.unlock();
  }
  std::vector<std::shared_ptr<LockState>>().swap(states.lockedForFork);
  states.mutex.unlock();
  held.states.clear();
}

std::wstring machineWideDirectory() {
  static const std::wstring directory = [] {
    struct stat status {};
    if (::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0) {
      return std::wstring(L"/dev/shm");
    }
    return std::wstring(L"/tmp");
  }();
  return directory;
}

bool isSafeNameCharacter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// A file name for a mutex name: distinct names give distinct file names. Characters other
// than letters, digits, '.', '_' and '-' are written as %XX, %uXXXX or %UXXXXXXXX of their
// code; a name too long for a file name keeps its start and ends in a hash of the whole.
std::string lockFileName(const std::wstring& name) {
  std::string file = kFilePrefix;
  for (wchar_t wc : name) {
    auto c = static_cast<uint32_t>(wc);
    if (isSafeNameCharacter(c)) {
      file += static_cast<char>(c);
      continue;
    }
    char escaped[16];
    if (c < 0x100) {
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned>(c));
    } else if (c < 0x10000) {
      std::snprintf(escaped, sizeof escaped, "%%u%04X", static_cast<unsigned>(c));
    } else {
      std::snprintf(escaped, sizeof escaped, "%%U%08X", static_cast<unsigned>(c));
    }
    file += escaped;
  }
  if (file.size() <= kMaxFileName) return file;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char byte : file) hash = (hash ^ byte) * 1099511628211ull;
  char suffix[18];
  std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(hash));
  return file.substr(0, kMaxFileName - (sizeof suffix - 1)) + suffix;
}

std::string lockFilePathIn(const std::wstring& directory, const std::wstring& name) {
  return toUtf8(directory.empty() ? machineWideDirectory() : directory) + "/" + lockFileName(name);
}

// The lock file must be a plain file of its own: a device or pipe planted at its name is
// no lock, and a second link could tie it to another file.
bool isOwnPlainFile(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return false;
  }
  if (status.st_nlink != 1) {
    errno = EMLINK;
    return false;
  }
  return true;
}

// -1 with errno set on failure.
int openLockFile(const std::string& path, bool everyone) {
  // Never through a symbolic link; never the controlling terminal or a blocking open of
  // whatever might have been planted there.
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Open an existing file without O_CREAT: in a sticky directory the kernel refuses to
    // create over another user's file even when it may be opened.
    int fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) {
      fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // another opener made it meanwhile
      if (fd >= 0 && everyone && ::fchmod(fd, 0666) != 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
      }
    }
    if (fd < 0) return -1;
    if (!isOwnPlainFile(fd)) {
      int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether the lock file still has its name: a lock on a file that was removed, or replaced
// by a rename, excludes nobody who opens the name now.
bool stillLinked(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

// A bounded wait polls the lock file, which another process may keep for any time. That
// process lives in real time, so the wait is timed by the real clock even where a test runs
// this one under a fake clock (a fake wait would end before the holder could let go):
// `milliseconds` from `startTick` of the real clock.
NamedMutex::WaitResult lockFile(int fd, bool infinite, uint32_t startTick, uint32_t milliseconds) {
  struct flock request {};
  request.l_type = F_WRLCK;
  request.l_whence = SEEK_SET;  // start 0, length 0: the whole file
  if (infinite) {
    while (::fcntl(fd, F_OFD_SETLKW, &request) != 0) {
      if (errno != EINTR) return NamedMutex::WaitResult::Failed;
    }
    return NamedMutex::WaitResult::Acquired;
  }
  uint32_t pause = kFirstPauseMs;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &request) == 0) return NamedMutex::WaitResult::Acquired;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return NamedMutex::WaitResult::Failed;
    const uint32_t waited = realClock().tickCount() - startTick;
    if (waited >= milliseconds) return NamedMutex::WaitResult::Timeout;
    realClock().sleep(std::min(pause, milliseconds - waited));
    pause = std::min(pause * 2, kLongestPauseMs);
  }
}

class PosixNamedMutex final : public NamedMutex {
 public:
  explicit PosixNamedMutex(std::shared_ptr<LockState> state) : state_(std::move(state)) {}
  ~PosixNamedMutex() override;

  WaitResult wait(uint32_t milliseconds) override;
  bool release() override;

 private:
  // Takes the lock file's lock for a thread that has claimed the state; reopens the lock
  // file when it is missing or was replaced.
  WaitResult lockForClaimant(std::unique_lock<std::mutex>& lock, bool infinite, uint32_t startTick,
                             uint32_t milliseconds);

  std::shared_ptr<LockState> state_;
};

// The table forgets a state as soon as its last object is gone, and gives its memory back
// when no state is left.
PosixNamedMutex::~PosixNamedMutex() {
  state_.reset();
  StateTable& states = table();
  std::lock_guard<std::mutex> lock(states.mutex);
  std::erase_if(states.states, [](const std::weak_ptr<LockState>& weak) { return weak.expired(); });
  if (states.states.empty()) std::vector<std::weak_ptr<LockState>>().swap(states.states);
}

NamedMutex::WaitResult PosixNamedMutex::wait(uint32_t milliseconds) {
  LockState& state = *state_;
  const uint32_t caller = currentThreadId();
  const bool infinite = milliseconds == kInfinite;
  // An unbounded wait has no deadline to read a clock for. Threads of this process and other
  // processes alike are waited for in real time (see lockFile).
  const uint32_t startTick = infinite ? 0 : realClock().tickCount();
  const SteadyClock::time_point deadline =
      infinite ? SteadyClock::time_point::max() : SteadyClock::now() + std::chrono::milliseconds(milliseconds);

  std::unique_lock<std::mutex> lock(state.mutex);
  if (state.owner == caller && state.holds > 0) {
    if (state.holds == kMaxHolds) {
      setLastError(EOVERFLOW);
      return WaitResult::Failed;
    }
    ++state.holds;
    return WaitResult::Acquired;
  }
  while (state.owner != 0) {
    if (infinite) {
      state.released.wait(lock);
    } else if (state.released.wait_until(lock, deadline) == std::cv_status::timeout && state.owner != 0) {
      return WaitResult::Timeout;
    }
  }
  state.owner = caller;  // other threads of the process wait while this one takes the file lock
  WaitResult result = lockForClaimant(lock, infinite, startTick, milliseconds);
  if (result == WaitResult::Acquired) {
    state.holds = 1;
    held.add(state_);
    return result;
  }
  int error = errno;
  state.owner = 0;
  state.released.notify_all();
  setLastError(error);
  return result;
}

NamedMutex::WaitResult PosixNamedMutex::lockForClaimant(std::unique_lock<std::mutex>& lock, bool infinite,
                                                        uint32_t startTick, uint32_t milliseconds) {
  LockState& state = *state_;
  if (state.path.empty()) return WaitResult::Acquired;
  for (;;) {
    if (!state.fd.valid()) {
      state.fd = OwnedFd(openLockFile(state.path, state.everyone));
      if (!state.fd.valid()) return WaitResult::Failed;
    }
    // Only the claimant touches the descriptor until it gives the claim up.
    const int fd = state.fd.get();
    lock.unlock();
    WaitResult result = lockFile(fd, infinite, startTick, milliseconds);
    int error = errno;
    bool current = result != WaitResult::Acquired || stillLinked(fd);
    if (!current) unlockFile(fd);
    lock.lock();
    if (current) {
      errno = error;
      return result;
    }
    state.fd.close();
  }
}

bool PosixNamedMutex::release() {
  LockState& state = *state_;
  const uint32_t caller = currentThreadId();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.owner != caller || state.holds == 0) {
    setLastError(EPERM);
    return false;
  }
  if (state.holds > 1) {
    --state.holds;
    return true;
  }
  if (state.fd.valid() && !unlockFile(state.fd.get())) return false;
  state.holds = 0;
  state.owner = 0;
  std::erase(held.states, state_);
  state.released.notify_all();
  return true;
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::open(const std::wstring& name, bool everyone) {
  StateTable& states = table();
  std::lock_guard<std::mutex> lock(states.mutex);
  std::erase_if(states.states, [](const std::weak_ptr<LockState>& weak) { return weak.expired(); });
  auto state = std::make_shared<LockState>();
  if (!name.empty()) {
    std::string path = lockFilePathIn(states.directory, name);
    for (const std::weak_ptr<LockState>& weak : states.states) {
      std::shared_ptr<LockState> existing = weak.lock();
      if (existing && existing->path == path) return std::make_unique<PosixNamedMutex>(std::move(existing));
    }
    int fd = openLockFile(path, everyone);
    if (fd < 0) return nullptr;
    state->path = std::move(path);
    state->everyone = everyone;
    state->fd = OwnedFd(fd);
  }
  states.states.push_back(state);
  return std::make_unique<PosixNamedMutex>(std::move(state));
}

std::wstring NamedMutex::lockFilePath(const std::wstring& name) {
  StateTable& states = table();
  std::lock_guard<std::mutex> lock(states.mutex);
  return fromUtf8(lockFilePathIn(states.directory, name));
}

void NamedMutex::setLockDirectory(const std::wstring& directory) {
  StateTable& states = table();
  std::lock_guard<std::mutex> lock(states.mutex);
  states.directory = directory;
}

}  // namespace platform
