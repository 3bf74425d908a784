#pragma once
// The staging part of the options record: unpacks the two packages that travel inside the
// program into a fresh directory under the temporary directory, and answers where they lie.
//   <TEMP>/JEX_<seconds since 1970, signed 32-bit>/Package/   resource 401, "package.exe"
//   <TEMP>/JEX_<...>/Common/                                  resource 402, "common.exe"
// Paths end in a separator. They stay empty until createDirs sets them and never change after,
// except that createDirs empties them again when it cannot create the directories itself.
// The staging directory outlives the run; the next run's purgeStaleDirs removes it.
//
// Only the constructor, destructor, the two getters and the layout of the staging directory
// live in the shared foundation; the staging operations are the program's own
// (program/Staging.cpp) and exist only there.
#include <cstdint>
#include <string>

class RsrcMgr {
 public:
  RsrcMgr();
  // Removes nothing from disk.
  ~RsrcMgr();

  // 0, or the code of the first failed step: 2 resource missing or shorter than asked, 3 size 0
  // or output file not written, 4 temporary directory or staging directories, 5 self-extractor
  // not started or not waited for, 6 self-extractor still running after the time limit.
  int32_t initialize(uint32_t commonSize, uint32_t packageSize);

  std::wstring getPackagePath();
  std::wstring getCommonPath();

  int32_t createDirs();
  // Removes every directory of `temp` whose name contains "JEX_" (not starting with "."):
  // only the running user's, never through a link, never on another file system.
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
};
