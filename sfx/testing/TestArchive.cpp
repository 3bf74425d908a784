#include "sfx/testing/TestArchive.h"

#include <archive.h>
#include <gtest/gtest.h>

#include "sfx/SfxArchive.h"

namespace sfx_testing {

std::string archiveOf(const std::vector<ArchiveEntry>& entries) {
  std::string out;
  archive* writer = archive_write_new();
  sfx::setPackageFormat(writer);
  archive_write_open(
      writer, &out, nullptr,
      [](archive*, void* o, const void* d, size_t n) -> la_ssize_t {
        static_cast<std::string*>(o)->append(static_cast<const char*>(d), n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    if (e.type == 0) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.linkTarget.c_str());
    } else {
      archive_entry_set_filetype(entry, e.type);
      if (e.type == AE_IFLNK) archive_entry_set_symlink(entry, e.linkTarget.c_str());
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
    }
    if (e.type == AE_IFREG && e.recorded != Recorded::NoChecksum) {
      const uint32_t right = sfx::checksum(reinterpret_cast<const uint8_t*>(e.content.data()), e.content.size());
      sfx::recordChecksum(entry, e.recorded == Recorded::Checksum ? right : right ^ 0x5a5a5a5a);
    }
    archive_entry_set_perm(entry, e.type == AE_IFDIR ? 0755 : 0644);
    EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << e.path << ": " << archive_error_string(writer);
    if (!e.content.empty()) archive_write_data(writer, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

}  // namespace sfx_testing
