// The self-extractor's archive reading: any bytes, unpacked the way the self-extractor unpacks
// its attached archive, are either unpacked or refused with a reason. Either way nothing is
// written outside the target directory, which only ever receives regular files and
// directories; and an archive holding an entry that would leave the directory, or a link, is
// refused as a whole.
//
// The target directory is "work" inside a private scratch directory that holds nothing else but
// a canary file; each input starts from an empty "work".
#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "sfx/Extract.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCanaryText = "written before the extraction; must stay as it is\n";

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "sfx_archive: %s\n", what);
  std::abort();
}

// Makes every directory below `dir` searchable and writable again (an archive may carry
// directories without permissions), so that the next input starts from an empty directory
// even when the fuzzer does not run as root.
void makeRemovable(const fs::path& dir) {
  ::chmod(dir.c_str(), 0700);
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) makeRemovable(entry.path());
  }
}

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "jex-fuzz-sfx-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr, "cannot make a scratch directory");
    root = pattern;
    work = root / "work";
    canary = root / "canary";
    std::ofstream(canary, std::ios::binary) << kCanaryText;
  }
  ~Scratch() {
    makeRemovable(root);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void emptyWork() {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(work, ec))) {
      makeRemovable(work);
      fs::remove_all(work, ec);
    }
    require(fs::create_directory(work, ec), "cannot make the target directory");
  }

  fs::path root;
  fs::path work;
  fs::path canary;
};

Scratch& scratch() {
  static Scratch instance;
  return instance;
}

// The scratch directory holds "work" and the untouched canary, and nothing else.
void requireNothingOutside(const Scratch& s) {
  std::error_code ec;
  int entries = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(s.root, ec)) {
    ++entries;
    require(entry.path() == s.work || entry.path() == s.canary, "an entry was written next to the target directory");
  }
  require(!ec && entries == 2, "the scratch directory lost an entry");
  require(fs::is_directory(fs::symlink_status(s.work)), "the target directory was replaced");
  require(fs::is_regular_file(fs::symlink_status(s.canary)), "the canary was replaced");
  std::ifstream in(s.canary, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  require(text == kCanaryText, "the canary was changed");
}

// Only regular files and directories, and no link of any kind, below the target directory.
void requireOnlyFilesAndDirectories(const fs::path& dir) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    require(fs::is_regular_file(status) || fs::is_directory(status), "something other than a file or directory was unpacked");
    if (fs::is_regular_file(status)) require(fs::hard_link_count(it->path(), ec) == 1, "a hard link was unpacked");
  }
}

bool leavesDirectory(std::string_view path) {
  if (path.starts_with('/')) return true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (path.substr(start, slash - start) == "..") return true;
    start = slash + 1;
  }
  return false;
}

// An archive that was unpacked without an error holds no entry that leaves the directory and no
// link: read again on its own, every entry is a regular file or directory at a relative path.
void requireAcceptedArchiveIsPlain(const uint8_t* data, size_t size) {
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_filter_gzip(reader.get());
  require(archive_read_open_memory(reader.get(), data, size) == ARCHIVE_OK, "an accepted archive does not open again");
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    const char* path = archive_entry_pathname(entry);
    require(path != nullptr && !leavesDirectory(path), "an entry leaving the directory was accepted");
    const mode_t type = archive_entry_filetype(entry);
    require(type == AE_IFREG || type == AE_IFDIR, "an entry other than a file or directory was accepted");
    require(archive_entry_hardlink(entry) == nullptr, "a hard link was accepted");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& s = scratch();
  s.emptyWork();
  // The self-extractor unpacks into its working directory; come back before checking, so that
  // whatever the fuzzer writes next (inputs, crash files) lands where it was asked to.
  const fs::path before = fs::current_path();
  fs::current_path(s.work);
  std::string error;
  const int result = sfx::extractHere(data, size, error);
  fs::current_path(before);

  require(result == 0 || result == 1, "the result is neither 0 nor 1");
  require((result == 0) == error.empty(), "a refusal without a reason, or a reason without a refusal");
  requireNothingOutside(s);
  requireOnlyFilesAndDirectories(s.work);
  if (result == 0) requireAcceptedArchiveIsPlain(data, size);
  return 0;
}
