#include "platform/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace platform {

OutputFile::~OutputFile() { close(); }

int OutputFile::create(const std::wstring& path) {
  close();
  fd_ = ::open(toUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700);
  return fd_ >= 0 ? 0 : errno;
}

int OutputFile::write(const void* data, size_t size) {
  if (fd_ < 0) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes += written;
    size -= size_t(written);
  }
  return 0;
}

int OutputFile::close() {
  if (fd_ < 0) return 0;
  const int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? 0 : errno;
}

}  // namespace platform
