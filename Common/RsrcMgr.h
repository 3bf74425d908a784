#pragma once
// The staging part of the options record: unpacks the two packages that travel inside the
// program into a fresh directory under the temporary directory, and answers where they lie.
//   <TEMP>/JEX_<seconds since 1970, signed 32-bit>/Package/   resource 401, "package.exe"
//   <TEMP>/JEX_<...>/Common/                                  resource 402, "common.exe"
// A relative TEMP is taken from the current working directory. When the name is already a
// directory of the same user (a run started in the same second), the root is
// JEX_<seconds>_<process id> instead.
// Paths end in a separator. They stay empty until createDirs sets them and never change after,
// except that createDirs empties them again when it cannot create the directories itself.
// The staging directory outlives the run; the next run's purgeStaleDirs removes it. While the
// record exists (the run's options record lives for the whole run) its staging directory is
// marked in use, and no other run's purge removes it; the mark ends with the record or the
// process, however the process ends.
//
// Only the constructor, destructor, the two getters and the layout of the staging directory
// live in the shared foundation; the staging operations are the program's own
// (program/Staging.cpp) and exist only there.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class DirectoryInUse;
}

class RsrcMgr {
 public:
  RsrcMgr();
  // Removes nothing from disk.
  ~RsrcMgr();
  RsrcMgr(const RsrcMgr&) = delete;
  RsrcMgr& operator=(const RsrcMgr&) = delete;

  // 0, or the code of the first failed step: 2 resource missing or shorter than asked, 3 size 0
  // or output file not written, 4 temporary directory or staging directories, 5 self-extractor
  // not started, not waited for, or failed (its target directory is removed then), 6
  // self-extractor still running after the time limit.
  int32_t initialize(uint32_t commonSize, uint32_t packageSize);

  std::wstring getPackagePath();
  std::wstring getCommonPath();

  int32_t createDirs();
  // Removes every directory of `temp` whose name contains "JEX_" (not starting with "."):
  // only the running user's, never through a link, never on another file system, never one
  // that a live run marks in use.
  void purgeStaleDirs(std::wstring temp);
  // 0, or the error code that stopped the removal.
  int32_t deleteTree(std::wstring dir);
  int32_t extractSfxFromRsrc(std::wstring name, std::wstring dir, uint32_t id, uint32_t size);
  int32_t runSfx(std::wstring name, std::wstring dir);
  int32_t cleanSfx(std::wstring name, std::wstring dir);

 protected:
  // Points the paths at `root`'s Package/ and Common/, creating nothing. createDirs calls it for
  // the directory it is about to create; tests of code that only reads the paths (the updater's,
  // which does not link the staging) call it for a directory of their own.
  void setStagingRoot(const std::wstring& root);

 private:
  std::wstring root_;
  std::wstring packagePath_;
  std::wstring commonPath_;
  std::unique_ptr<platform::DirectoryInUse> inUse_;
};
