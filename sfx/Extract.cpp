#include "sfx/Extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string_view>

#include "sfx/SfxArchive.h"
#include "sfx/WrittenFile.h"

namespace sfx {
namespace {

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

std::string describe(archive* a, const char* what) {
  const char* text = archive_error_string(a);
  return std::string(what) + (text != nullptr ? std::string(": ") + text : std::string());
}

// Our own check on top of libarchive's: a relative path without ".." components.
bool staysInside(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

// "./a/b" names "a/b"; "." and "./" name the target directory itself.
std::string_view withoutLeadingDots(std::string_view path) {
  while (path.starts_with("./")) path.remove_prefix(2);
  return path == "." ? std::string_view() : path;
}

}  // namespace

int extractHere(const uint8_t* data, size_t size, std::string& error) {
  Reader reader(archive_read_new(), archive_read_free);
  Writer writer(archive_write_disk_new(), archive_write_free);
  if (!reader || !writer) {
    error = "out of memory";
    return 1;
  }
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_filter_gzip(reader.get());
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_TIME);
  if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK) {
    error = describe(reader.get(), "corrupt or truncated archive");
    return 1;
  }
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(reader.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK) {
      error = describe(reader.get(), "corrupt or truncated archive");
      return 1;
    }
    const char* path = archive_entry_pathname(entry);
    const std::string name = path != nullptr ? path : "";
    const std::string_view relative = withoutLeadingDots(name);
    const mode_t type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR)) {
      error = "refused entry '" + name + "': only regular files and directories are unpacked";
      return 1;
    }
    if (relative.empty() && !name.empty() && type == AE_IFDIR) continue;  // the directory itself
    if (!staysInside(relative)) {
      error = "refused entry '" + name + "': it would leave the target directory";
      return 1;
    }
    uint32_t recorded = 0;
    if (type == AE_IFREG && !recordedChecksum(entry, recorded)) {
      error = "refused entry '" + name + "': it carries no checksum to check the written file against";
      return 1;
    }
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      error = describe(writer.get(), ("cannot create '" + name + "'").c_str());
      return 1;
    }
    const void* block = nullptr;
    size_t blockSize = 0;
    la_int64_t offset = 0;
    while ((rc = archive_read_data_block(reader.get(), &block, &blockSize, &offset)) == ARCHIVE_OK) {
      if (archive_write_data_block(writer.get(), block, blockSize, offset) != ARCHIVE_OK) {
        error = describe(writer.get(), ("cannot write '" + name + "'").c_str());
        return 1;
      }
    }
    if (rc != ARCHIVE_EOF) {
      error = describe(reader.get(), "corrupt or truncated archive");
      return 1;
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
      error = describe(writer.get(), ("cannot finish '" + name + "'").c_str());
      return 1;
    }
    if (type == AE_IFREG &&
        checkWrittenFile(std::string(relative), static_cast<uint64_t>(archive_entry_size(entry)), recorded, error) != 0) {
      return 1;
    }
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    error = describe(writer.get(), "cannot finish writing");
    return 1;
  }
  return 0;
}

}  // namespace sfx
