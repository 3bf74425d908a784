#pragma once
// A named mutex shared by every process of the machine, with the semantics of a Windows
// mutex: recursive per thread, released by the kernel when its holder dies (the next waiter
// acquires it), and one name means one lock for every thread of every process.
// Across processes it is an open-file-description lock on a lock file named after the mutex
// in a machine-wide directory (/dev/shm, else /tmp); within a process an in-process layer
// keyed by the name gives per-thread ownership and recursion. A thread that ends while
// holding gives its holds up, as does every process that ends. An empty name makes a mutex
// private to its object, with no lock file.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class NamedMutex {
 public:
  static constexpr uint32_t kInfinite = 0xFFFFFFFF;
  enum class WaitResult { Acquired, Timeout, Failed };

  // Opens or creates the mutex. With `everyone`, a lock file this call creates is made
  // readable and writable by everyone (0666) whatever the umask; otherwise the umask
  // applies. The lock file is never opened through a symbolic link, nor when it is not a
  // regular file with one link. nullptr (and the last error set) when it can be neither
  // opened nor created.
  static std::unique_ptr<NamedMutex> open(const std::wstring& name, bool everyone);

  // Where the lock file of a name lives.
  static std::wstring lockFilePath(const std::wstring& name);
  // Lock files of mutexes opened from now on go to `directory` instead of the machine-wide
  // one (tests use a private directory); empty restores the machine-wide one.
  static void setLockDirectory(const std::wstring& directory);

  virtual ~NamedMutex() = default;
  // Takes one hold for the calling thread, waiting at most `milliseconds` (0: only a try).
  // Waiting for another process's hold is timed by the process's clock (platform::clock()).
  // Failed sets the last error.
  virtual WaitResult wait(uint32_t milliseconds) = 0;
  // Gives up one hold of the calling thread; false (last error EPERM) when the thread
  // holds none.
  virtual bool release() = 0;
};

}  // namespace platform
