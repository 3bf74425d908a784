#include "sfx/WrittenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sfx/SfxArchive.h"

namespace sfx {
namespace {

constexpr size_t kReadPiece = 1u << 20;

std::string hex(uint32_t value) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08x", value);
  return digits;
}

}  // namespace

int checkWrittenFile(const std::string& path, uint64_t size, uint32_t expected, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read back '" + path + "': " + std::strerror(errno);
    return 1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "cannot read back '" + path + "': not a regular file";
    close(fd);
    return 1;
  }
  if (static_cast<uint64_t>(status.st_size) != size) {
    error = "'" + path + "' was not written whole: " + std::to_string(status.st_size) + " bytes instead of " +
            std::to_string(size);
    close(fd);
    return 1;
  }
  Checksum sum;
  std::vector<uint8_t> piece(kReadPiece);
  uint64_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = "cannot read back '" + path + "': " + (got < 0 ? std::strerror(errno) : "it ended early");
      close(fd);
      return 1;
    }
    sum.add(piece.data(), static_cast<size_t>(got));
    done += static_cast<uint64_t>(got);
  }
  close(fd);
  if (sum.value() != expected) {
    error = "'" + path + "' was not written as packed: checksum " + hex(sum.value()) + " instead of " + hex(expected);
    return 1;
  }
  return 0;
}

}  // namespace sfx
