#pragma once
// The file operations the system needs. Paths are wide texts with '/' as separator.
// Every call returns 0 or an errno value; none throws.
#include <cstddef>
#include <string>

namespace platform {

// 0 when something exists at the path; ENOENT when its directory exists but the entry does
// not (file not found); ENOTDIR when the directory itself is missing (path not found).
int queryAttributes(const std::wstring& path);

// Creates an empty regular file or truncates the existing one; never through a link.
int createEmptyFile(const std::wstring& path);

int deleteFile(const std::wstring& path);

// The root of the system drive, where a bare file name is placed ("/").
std::wstring systemDriveRoot();

// A file opened for appending whole records, shared with every other writer. It is never
// opened through a symbolic link, nor when it is a hard link to another name (more than one
// link): a shared, world-writable file name must not be a way to write elsewhere.
// A file that this call creates gets permissions 0666 whatever the umask ("Everyone").
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  enum class Mode { OpenExisting, OpenAlways };
  int open(const std::wstring& path, Mode mode);
  // Writes the bytes at the current end of the file in one call.
  int append(const char* data, size_t size);
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
