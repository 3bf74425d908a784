#pragma once
// Package archives for tests, made as jex-pack makes them (tar in pax format, zstd, each file
// with its checksum recorded), with whatever entries a test gives, hostile ones included.
#include <archive_entry.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace sfx_testing {

// What a regular file's entry records about its content.
enum class Recorded { Checksum, WrongChecksum, NoChecksum };

struct ArchiveEntry {
  std::string path{};
  std::string content{};
  mode_t type = AE_IFREG;
  std::string linkTarget{};  // symlink target, or hard link target with type 0
  Recorded recorded = Recorded::Checksum;
};

// An entry whose header cannot be written fails the calling test.
std::string archiveOf(const std::vector<ArchiveEntry>& entries);

}  // namespace sfx_testing
