#include "platform/Directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/SystemError.h"
#include "platform/Text.h"

namespace platform {
namespace {

// Removes the directory `name` of the open directory `parent`; see removeTree.
int removeTreeAt(int parent, const std::string& name, dev_t device, uid_t user) {
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  if (status.st_dev != device) {
    close(fd);
    return EXDEV;
  }
  if (status.st_uid != user) {
    close(fd);
    return EPERM;
  }
  // Held until the directory is gone; a directory marked in use by a live process is left.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno == EWOULDBLOCK ? EBUSY : errno;
    close(fd);
    return error;
  }
  // Its entries can only be removed while it is writable; it is ours, so make it so.
  if ((status.st_mode & 0700) != 0700 && fchmod(fd, (status.st_mode & 07777) | 0700) != 0) {
    int error = errno;
    close(fd);
    return error;
  }
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    int error = errno;
    close(fd);
    return error;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        int error = errno;
        closedir(listing);
        return error;
      }
      break;
    }
    const std::string child = entry->d_name;
    if (child[0] == '.') continue;
    struct stat childStatus;
    if (fstatat(dirfd(listing), child.c_str(), &childStatus, AT_SYMLINK_NOFOLLOW) != 0) {
      int error = errno;
      closedir(listing);
      return error;
    }
    int rc = 0;
    if (S_ISDIR(childStatus.st_mode)) {
      rc = removeTreeAt(dirfd(listing), child, device, user);
    } else if (unlinkat(dirfd(listing), child.c_str(), 0) != 0) {
      rc = errno;
    }
    if (rc != 0) {
      closedir(listing);
      return rc;
    }
  }
  // A name that no longer is a directory (swapped for a link meanwhile) is not removed.
  int rc = unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
  closedir(listing);
  return rc;
}

}  // namespace

int createPrivateDirectory(const std::wstring& path) {
  const std::string narrow = toUtf8(path);
  if (mkdir(narrow.c_str(), 0700) != 0) return errno;
  // The umask may have taken bits away; the directory must be usable by its owner.
  int fd = open(narrow.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = fchmod(fd, 0700) == 0 ? 0 : errno;
  close(fd);
  return rc;
}

std::optional<std::wstring> absolutePath(const std::wstring& path) {
  if (!path.empty() && path.front() == L'/') return path;
  std::string current(256, '\0');
  while (getcwd(current.data(), current.size()) == nullptr) {
    if (errno != ERANGE) {
      setLastError(errno);
      return std::nullopt;
    }
    current.resize(current.size() * 2);
  }
  current.resize(current.find('\0'));
  if (current.back() != '/') current += '/';
  return fromUtf8(current) + path;
}

bool isOwnDirectory(const std::wstring& path) {
  // Without a trailing separator, which would make lstat follow a link.
  std::string narrow = toUtf8(path);
  while (narrow.size() > 1 && narrow.back() == '/') narrow.pop_back();
  struct stat status;
  return lstat(narrow.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

int listDirectory(const std::wstring& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* listing = opendir(toUtf8(path).c_str());
  if (listing == nullptr) return errno;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status;
    bool isDirectory = fstatat(dirfd(listing), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(status.st_mode);
    entries.push_back({fromUtf8(name), isDirectory});
  }
  int rc = errno;
  closedir(listing);
  return rc;
}

int removeTree(const std::wstring& path) {
  std::string narrow = toUtf8(path);
  while (narrow.size() > 1 && narrow.back() == '/') narrow.pop_back();
  const size_t slash = narrow.rfind('/');
  const std::string parentPath = slash == std::string::npos ? "." : slash == 0 ? "/" : narrow.substr(0, slash);
  const std::string name = slash == std::string::npos ? narrow : narrow.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EINVAL;

  int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return 0;  // nothing to list: left alone
  struct stat status;
  int rc = fstat(parent, &status) == 0 ? removeTreeAt(parent, name, status.st_dev, geteuid()) : errno;
  close(parent);
  return rc;
}

}  // namespace platform
