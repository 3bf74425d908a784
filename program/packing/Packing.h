#pragma once
// Making distributable programs: each package directory becomes a self-extractor (the sfx
// program followed by the directory's tar archive, compressed with zstd), and both
// self-extractors are appended to a copy of the runtime with an index, as resources
//   401 "package.exe"   the package directory (config.ini, Updater.so, firmware, ...)
//   402 "common.exe"    the common directory (libraries shared by every package)
//   403 "config.ini"    a copy of the package's config.ini, when it has one, so that
//                       "jex --version" names the firmware without staging anything
// See platform/ExecutableResources.h for the index.
#include <cstdint>
#include <string>

namespace packing {

constexpr uint32_t kPackageResourceId = 401;
constexpr uint32_t kCommonResourceId = 402;
constexpr uint32_t kPackageConfigResourceId = 403;

// The tar archive (zstd) of everything below `dir`, paths relative to it, in name order, each
// file with its checksum recorded (sfx/SfxArchive.h). Only regular files and directories can
// be packed: anything else is an error.
bool makeArchive(const std::string& dir, std::string& archive, std::string& error);

// The sfx program followed by `archive` and its index.
std::string makeSelfExtractor(const std::string& sfxProgram, const std::string& archive);

struct ProgramParts {
  std::string runtime;     // the jex program without resources
  std::string sfx;         // the self-extractor stub
  std::string packageDir;
  std::string commonDir;
};

// Writes the distributable program to `out` (executable; replaced atomically).
bool packProgram(const ProgramParts& parts, const std::string& out, std::string& error);

// Reads a whole file.
bool readFile(const std::string& path, std::string& content, std::string& error);

}  // namespace packing
