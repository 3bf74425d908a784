#pragma once
// A file written in one go by its creator (a self-extractor written out by staging): created
// or emptied, never through a symbolic link, not shared while it is written. Each step reports
// its own failure, so the caller can say which one failed. Calls return 0 or an errno value.
#include <cstddef>
#include <string>

#include "platform/OwnedFd.h"

namespace platform {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties the existing one, as an executable of its owner (0700).
  int create(const std::wstring& path);
  // Writes all `size` bytes; from a mapping this is one system call in practice.
  int write(const void* data, size_t size);
  // Closes the file now (it is closed anyway when the object goes).
  int close();

 private:
  OwnedFd fd_;
};

}  // namespace platform
