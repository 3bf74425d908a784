#pragma once
// Captures what the process writes to its standard output (file descriptor 1) for one scope,
// into an anonymous in-memory file, so a test can read exactly the bytes a user would see.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace jex_testing {

class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    file_ = ::memfd_create("captured-stdout", MFD_CLOEXEC);
    if (saved_ < 0 || file_ < 0 || ::dup2(file_, 1) < 0) throw std::runtime_error("cannot capture stdout");
  }
  ~StdoutCapture() {
    restore();
    ::close(file_);
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Everything that reached the descriptor so far; stdio's buffer is not flushed here, so a
  // writer that forgets to flush shows.
  std::string text() {
    std::string bytes;
    char buffer[4096];
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(file_, buffer, sizeof buffer, offset);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
      offset += n;
    }
    return bytes;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
  }

  int saved_ = -1;
  int file_ = -1;
};

}  // namespace jex_testing
