#pragma once
// The file operations the system needs. Paths are wide texts with '/' as separator.
// Every call returns 0 or an errno value; none throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/OwnedFd.h"

namespace platform {

// 0 when something exists at the path (a link counts, it is not followed); ENOENT when its
// directory exists but the entry does not (file not found); ENOTDIR when the directory
// itself is missing (path not found).
int queryAttributes(const std::wstring& path);

// Creates an empty regular file when none exists; an existing entry is left as it is (EEXIST),
// so a file that another process has just created and written is never truncated.
// `permissions` are set whatever the umask; nullopt leaves the umask's default.
int createEmptyFile(const std::wstring& path, std::optional<uint32_t> permissions);

// Gives the object open as `fd` its permission bits, whatever the umask: `directoryPermissions`
// when it is a directory, `filePermissions` otherwise.
int setPermissions(int fd, uint32_t filePermissions, uint32_t directoryPermissions);

int deleteFile(const std::wstring& path);

// 0 when the regular file can be opened for reading; a directory answers EISDIR.
int checkReadable(const std::wstring& path);

// Whether a file that lies in a directory every user may write can be trusted: 0 when the entry
// itself (a link is not followed) is a regular file with one name, owned by the running user or
// by root, that its group and others may not write. ENOENT when nothing is there; otherwise
// ELOOP (a symbolic link), EINVAL (not a regular file), EMLINK (a hard link), EPERM (another
// user's) or EACCES (others may write it).
int checkTrustedFile(const std::wstring& path);

// The root of the system drive, where a bare file name is placed ("/").
std::wstring systemDriveRoot();

// A file opened for reading and writing whole records at its end, shared with every other
// writer. It is never opened through a symbolic link, nor when it is a hard link to another
// name (more than one link), nor when it is not a regular file: a shared, world-writable file
// name must not be a way to write elsewhere (ELOOP, EMLINK, EINVAL). Opening never blocks.
class AppendFile {
 public:
  AppendFile() = default;
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  enum class Mode { OpenExisting, OpenAlways };
  // With OpenAlways a missing file is created; a file this call creates gets `permissions`
  // whatever the umask (nullopt: the umask's default).
  int open(const std::wstring& path, Mode mode, std::optional<uint32_t> permissions);
  // Writes the bytes at the current end of the file in one call (EIO for a short write).
  int append(const char* data, size_t size);
  void close();
  bool isOpen() const { return fd_.valid(); }

 private:
  OwnedFd fd_;
};

}  // namespace platform
