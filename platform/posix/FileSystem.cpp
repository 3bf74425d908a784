#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace platform {
namespace {

constexpr int kCommonFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The descriptor, or the negated errno.
int openFile(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? fd : -errno;
}

// The directory part of a path ("." for a bare name, "/" for an entry of the root).
std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates the file exclusively, then gives it the permissions whatever the umask.
int createExclusive(const char* path, int flags, std::optional<uint32_t> permissions) {
  int fd = openFile(path, flags | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return fd;
  if (permissions && fchmod(fd, static_cast<mode_t>(*permissions)) != 0) {
    int error = errno;
    ::close(fd);
    return -error;
  }
  return fd;
}

// A path in the file system's encoding. Nearly every path is ASCII, which is its own UTF-8:
// such a path is copied into a buffer on the stack instead of being converted into a new
// string, which matters to a caller that opens the same file for every line it writes.
class NativePath {
 public:
  explicit NativePath(const std::wstring& path) {
    if (path.size() < sizeof ascii_) {
      size_t length = 0;
      while (length < path.size() && static_cast<uint32_t>(path[length]) < 0x80) {
        ascii_[length] = static_cast<char>(path[length]);
        ++length;
      }
      if (length == path.size()) {
        ascii_[length] = '\0';
        return;
      }
    }
    converted_ = toUtf8(path);
  }
  NativePath(const NativePath&) = delete;
  NativePath& operator=(const NativePath&) = delete;

  const char* c_str() const { return converted_.empty() ? ascii_ : converted_.c_str(); }

 private:
  char ascii_[512];
  std::string converted_;
};

// Only a regular file with one name may be written through a shared path.
int checkPlainFile(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (info.st_nlink != 1) return EMLINK;
  return 0;
}

}  // namespace

int queryAttributes(const std::wstring& path) {
  std::string narrow = toUtf8(path);
  struct stat info {};
  if (lstat(narrow.c_str(), &info) == 0) return 0;
  int error = errno;
  if (error != ENOENT) return error;
  struct stat parent {};
  if (stat(directoryOf(narrow).c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode)) return ENOTDIR;
  return ENOENT;
}

int createEmptyFile(const std::wstring& path, std::optional<uint32_t> permissions) {
  int fd = createExclusive(toUtf8(path).c_str(), O_WRONLY | kCommonFlags, permissions);
  if (fd < 0) return -fd;
  ::close(fd);
  return 0;
}

int setPermissions(int fd, uint32_t filePermissions, uint32_t directoryPermissions) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return errno;
  const mode_t mode = S_ISDIR(status.st_mode) ? directoryPermissions : filePermissions;
  if (::fchmod(fd, mode) != 0) return errno;
  return 0;
}

int deleteFile(const std::wstring& path) {
  if (unlink(toUtf8(path).c_str()) != 0) return errno;
  return 0;
}

int checkReadable(const std::wstring& path) {
  int fd = openFile(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -fd;
  struct stat info {};
  int result = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  ::close(fd);
  return result;
}

int checkTrustedFile(const std::wstring& path) {
  struct stat info {};
  if (lstat(NativePath(path).c_str(), &info) != 0) return errno;
  if (S_ISLNK(info.st_mode)) return ELOOP;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  if (info.st_nlink != 1) return EMLINK;
  if (info.st_uid != geteuid() && info.st_uid != 0) return EPERM;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  return 0;
}

std::wstring systemDriveRoot() { return L"/"; }

int AppendFile::open(const std::wstring& path, Mode mode, std::optional<uint32_t> permissions) {
  close();
  const NativePath narrow(path);
  const int flags = O_RDWR | O_APPEND | kCommonFlags;
  int fd = openFile(narrow.c_str(), flags);
  if (fd == -ENOENT && mode == Mode::OpenAlways) {
    fd = createExclusive(narrow.c_str(), flags, permissions);
    // Another writer created it first: open theirs.
    if (fd == -EEXIST) fd = openFile(narrow.c_str(), flags);
  }
  if (fd < 0) return -fd;
  if (int error = checkPlainFile(fd)) {
    ::close(fd);
    return error;
  }
  fd_ = OwnedFd(fd);
  return 0;
}

int AppendFile::append(const char* data, size_t size) {
  if (!fd_.valid()) return EBADF;
  ssize_t written;
  do {
    written = ::write(fd_.get(), data, size);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return errno;
  return static_cast<size_t>(written) == size ? 0 : EIO;
}

void AppendFile::close() { fd_.close(); }

}  // namespace platform
