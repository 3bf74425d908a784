#include "platform/DirectoryInUse.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Text.h"

namespace platform {
namespace {

// A removal can take a new directory away only while it is unmarked, once per removal that
// listed it then; more attempts than this mean something keeps removing it.
constexpr int kAttempts = 8;

}  // namespace

int DirectoryInUse::create(const std::wstring& path, std::unique_ptr<DirectoryInUse>& mark) {
  // Without a trailing separator, which would make the checks below follow a link.
  std::string narrow = toUtf8(path);
  while (narrow.size() > 1 && narrow.back() == '/') narrow.pop_back();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (mkdir(narrow.c_str(), 0700) != 0) return errno;
    int fd = open(narrow.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;  // removed already
      return errno;
    }
    // The umask may have taken bits away; the directory must be usable by its owner.
    if (fchmod(fd, 0700) != 0) {
      int error = errno;
      close(fd);
      return error;
    }
    // Waits only while a removal holds the directory.
    while (flock(fd, LOCK_SH) != 0) {
      if (errno != EINTR) {
        int error = errno;
        close(fd);
        return error;
      }
    }
    // A removal that listed the directory before it was marked may have removed it meanwhile.
    struct stat marked;
    struct stat named;
    if (fstat(fd, &marked) == 0 && lstat(narrow.c_str(), &named) == 0 && marked.st_dev == named.st_dev &&
        marked.st_ino == named.st_ino) {
      mark.reset(new DirectoryInUse(fd));
      return 0;
    }
    close(fd);
  }
  return ENOENT;
}

DirectoryInUse::~DirectoryInUse() { close(fd_); }

}  // namespace platform
