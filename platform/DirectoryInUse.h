#pragma once
// A directory marked as in use by the running process, so that removeTree (platform/Directory.h)
// run by any process leaves it alone. On Windows the system refuses to delete files in use; on
// Linux nothing does, and a run's staging directory would otherwise go with another run's purge.
//
// The mark is a shared flock(2) lock on the directory itself, held through a descriptor that
// this object keeps open (close-on-exec, so programs started meanwhile do not hold it). The
// kernel drops it when this object goes or the process ends, however it ends: the directory of
// a killed process is free to remove. removeTree takes the exclusive lock, without waiting, on
// each directory it removes and keeps it until the directory is gone: a marked directory is not
// removed, and a directory being removed cannot be marked meanwhile.
// Calls return 0 or an errno value; none throws.
#include <memory>
#include <string>

namespace platform {

class DirectoryInUse {
 public:
  // Creates the directory `path` as createPrivateDirectory does (0700; an existing entry of
  // that name is EEXIST) and marks it. A removal that took the new directory away before it
  // was marked is noticed, and the directory is created again.
  static int create(const std::wstring& path, std::unique_ptr<DirectoryInUse>& mark);

  // Ends the mark; the directory stays.
  ~DirectoryInUse();
  DirectoryInUse(const DirectoryInUse&) = delete;
  DirectoryInUse& operator=(const DirectoryInUse&) = delete;

 private:
  explicit DirectoryInUse(int fd) : fd_(fd) {}

  int fd_;
};

}  // namespace platform
