#include "sfx/SfxArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sfx {
namespace {

constexpr const char* kChecksumAttribute = "jex.crc32";
constexpr size_t kChecksumDigits = 8;

}  // namespace

uint32_t checksum(const uint8_t* data, size_t size) {
  Checksum sum;
  sum.add(data, size);
  return sum.value();
}

void Checksum::add(const uint8_t* data, size_t size) {
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc_ = crc32(crc_, data, chunk);
    data += chunk;
    size -= chunk;
  }
}

uint32_t Checksum::value() const { return crc_ == 0 ? 1 : static_cast<uint32_t>(crc_); }

void setPackageFormat(archive* writer) {
  archive_write_set_format_pax_restricted(writer);
  archive_write_set_format_option(writer, "pax", "xattrheader", "SCHILY");
  archive_write_add_filter_zstd(writer);
  // No padding after the compressed stream: the archive ends where the stream does.
  archive_write_set_bytes_in_last_block(writer, 1);
}

void recordChecksum(archive_entry* entry, uint32_t checksum) {
  char digits[kChecksumDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", checksum);
  archive_entry_xattr_add_entry(entry, kChecksumAttribute, digits, kChecksumDigits);
}

bool recordedChecksum(archive_entry* entry, uint32_t& checksum) {
  archive_entry_xattr_reset(entry);
  const char* name = nullptr;
  const void* value = nullptr;
  size_t size = 0;
  while (archive_entry_xattr_next(entry, &name, &value, &size) == ARCHIVE_OK) {
    if (std::strcmp(name, kChecksumAttribute) != 0 || size != kChecksumDigits) continue;
    const char* digits = static_cast<const char*>(value);
    uint32_t parsed = 0;
    for (size_t i = 0; i < kChecksumDigits; ++i) {
      const char c = digits[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      parsed = parsed << 4 | static_cast<uint32_t>(digit);
    }
    if (parsed == 0) return false;
    checksum = parsed;
    return true;
  }
  return false;
}

}  // namespace sfx
