#include "platform/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace platform {

int OutputFile::create(const std::wstring& path) {
  fd_.close();
  fd_ = OwnedFd(::open(toUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700));
  return fd_.valid() ? 0 : errno;
}

int OutputFile::write(const void* data, size_t size) {
  if (!fd_.valid()) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd_.get(), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes += written;
    size -= size_t(written);
  }
  return 0;
}

int OutputFile::close() { return fd_.close(); }

}  // namespace platform
