#pragma once
// A POSIX file descriptor with exactly one owner, closed when the owner goes: no path through
// a function leaks it, and none closes it twice. A negative number is no descriptor.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform {

class OwnedFd {
 public:
  OwnedFd() = default;
  // Takes `fd` over, as a call that opens something returned it (-1 included).
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { close(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  // Closes the descriptor held, then takes the other's.
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.release();
    }
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it; the caller owns it now.
  int release() { return std::exchange(fd_, -1); }
  // Closes it now: 0 (also when none is held), or the errno value of the failed close. The
  // descriptor is given up either way, as close() cannot be retried.
  int close() {
    if (fd_ < 0) return 0;
    return ::close(release()) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
