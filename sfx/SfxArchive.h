#pragma once
// How a self-extractor carries its archive: the sfx program followed by one resource (see
// platform/ExecutableResources.h) with this id and name; and how the archive records what each
// of its files must be once written.
#include <cstddef>
#include <cstdint>

struct archive;
struct archive_entry;

namespace sfx {

constexpr uint32_t kArchiveResourceId = 1;
constexpr const char* kArchiveResourceName = "archive.tar";

// The CRC-32 kept in the resource index, so a damaged archive is refused before anything is
// written (the compressed stream itself carries no checksum), and the one recorded for each
// file. Never 0: 0 means "not given".
uint32_t checksum(const uint8_t* data, size_t size);

// The same checksum over data that comes in pieces.
class Checksum {
 public:
  void add(const uint8_t* data, size_t size);
  uint32_t value() const;

 private:
  unsigned long crc_ = 0;
};

// Makes a new archive writer write the packages' format: tar in pax format, compressed with
// zstd, the extended attributes in the pax header form that tar programs other than libarchive
// know too (SCHILY.xattr).
void setPackageFormat(archive* writer);

// Each regular file's entry carries the checksum of its content in its pax header, as the
// extended attribute "jex.crc32" (8 hexadecimal digits), so the self-extractor can check each
// file it has written; the header's size is the file's size.
void recordChecksum(archive_entry* entry, uint32_t checksum);
// false when the entry carries no well-formed checksum.
bool recordedChecksum(archive_entry* entry, uint32_t& checksum);

}  // namespace sfx
