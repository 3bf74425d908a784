#pragma once
// Data carried by an executable after its own image (the packages of the program, the archive
// of a self-extractor), found through an index at the end of the file.
//
// Layout, all integers little-endian:
//   [executable image][data of each entry ...][index: `count` entries][trailer]
//   entry, 48 bytes:   u32 id, u32 checksum, u64 offset, u64 size, char name[24]
//                      (checksum: CRC-32 of the data, 0 when not given; offset from the start
//                      of the file; name in UTF-8, padded with zeros, at least one zero)
//   trailer, 24 bytes: u64 index offset, u32 count, u32 version (1), char magic[8] "JEXRSRC1"
// The index lies right before the trailer and every entry's data between the start of the file
// and the index. Anything else is no index: the file carries no resources.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/OwnedFd.h"

namespace platform {

struct ResourceEntry {
  uint32_t id = 0;
  std::string name;
  uint32_t checksum = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

constexpr size_t kResourceEntrySize = 48;
constexpr size_t kResourceTrailerSize = 24;
constexpr size_t kResourceNameMax = 23;
constexpr uint32_t kMaxResourceEntries = 256;

// Reads the index at the end of a file of `fileSize` bytes whose last bytes are `tail`
// (`tailSize` of them, the index and trailer included). false when there is no valid index.
bool parseResourceIndex(const uint8_t* tail, size_t tailSize, uint64_t fileSize,
                        std::vector<ResourceEntry>& entries);

// The bytes to append after the entries' data, which start at `dataEnd` (the index offset).
// Names longer than kResourceNameMax are cut.
std::string makeResourceIndex(uint64_t dataEnd, const std::vector<ResourceEntry>& entries);

// An executable file opened for its resources. Finding a resource only reads the index; the
// file is mapped (read-only, shared with the page cache) when the data is first asked for.
class ExecutableResources {
 public:
  // nullptr, with the last error set, when the file cannot be opened. A file without an index
  // opens, with no entries.
  static std::unique_ptr<ExecutableResources> open(const std::wstring& path);
  // The file of the running program.
  static std::wstring ownImagePath();

  ~ExecutableResources();
  ExecutableResources(const ExecutableResources&) = delete;
  ExecutableResources& operator=(const ExecutableResources&) = delete;

  const std::vector<ResourceEntry>& entries() const { return entries_; }
  // nullptr, with the last error ENOENT, when there is no entry of that id.
  const ResourceEntry* find(uint32_t id) const;
  // The entry's bytes inside the mapping; nullptr, with the last error set, when the file
  // cannot be mapped. Valid as long as this object.
  const uint8_t* data(const ResourceEntry& entry);
  // Lets the mapped pages that hold [bytes, bytes + size), bytes from data(), leave this
  // process's memory once they have been read: a package written out piece by piece then never
  // has more than one piece resident. Reading them again maps them again from the file.
  void releasePages(const uint8_t* bytes, size_t size);

 private:
  ExecutableResources(OwnedFd fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}

  OwnedFd fd_;
  uint64_t size_;
  std::vector<ResourceEntry> entries_;
  void* mapping_ = nullptr;
};

}  // namespace platform
