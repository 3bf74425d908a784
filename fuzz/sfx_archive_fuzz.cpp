// The self-extractor's archive reading: any bytes, unpacked the way the self-extractor unpacks
// its attached archive, are either unpacked or refused with a reason. Either way nothing is
// written outside the target directory, which only ever receives regular files and
// directories; and an archive holding an entry that would leave the directory, or a link, is
// refused as a whole.
//
// The target directory is "work" inside a private scratch directory that holds nothing else but
// a canary file; each input starts from an empty "work". Places further out that the entries
// name are checked as well.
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
#include <vector>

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

struct Entry {
  std::string path;
  mode_t type = 0;
  bool hardLink = false;
};

// The archive's entries as libarchive reads them on its own, as far as it can read them.
std::vector<Entry> entriesOf(const uint8_t* data, size_t size) {
  std::vector<Entry> entries;
  std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
  archive_read_support_format_tar(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_filter_gzip(reader.get());
  if (archive_read_open_memory(reader.get(), data, size) != ARCHIVE_OK) return entries;
  archive_entry* entry = nullptr;
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    const char* path = archive_entry_pathname(entry);
    entries.push_back({path != nullptr ? path : "", archive_entry_filetype(entry), archive_entry_hardlink(entry) != nullptr});
  }
  return entries;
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

bool somethingIsAt(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The places outside the target directory that the archive's entries name and that do not exist
// yet: after the extraction they must not exist either. (Places that exist already may change
// for reasons of their own.)
std::vector<fs::path> freePlacesOutside(const std::vector<Entry>& entries, const fs::path& work) {
  std::vector<fs::path> places;
  for (const Entry& entry : entries) {
    if (!leavesDirectory(entry.path)) continue;
    const fs::path place = (work / entry.path).lexically_normal();
    const fs::path inside = place.lexically_relative(work);
    if (!inside.empty() && *inside.begin() != "..") continue;  // "a/../b" names a place inside
    if (!somethingIsAt(place)) places.push_back(place);
  }
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& s = scratch();
  s.emptyWork();
  const std::vector<Entry> entries = entriesOf(data, size);
  const std::vector<fs::path> outside = freePlacesOutside(entries, s.work);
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
  for (const fs::path& place : outside) require(!somethingIsAt(place), "an entry was written outside the directory");
  requireOnlyFilesAndDirectories(s.work);
  if (result == 0) {
    // Accepted: every entry is a regular file or directory at a relative path inside.
    for (const Entry& entry : entries) {
      require(!leavesDirectory(entry.path), "an entry leaving the directory was accepted");
      require(entry.type == AE_IFREG || entry.type == AE_IFDIR, "an entry other than a file or directory was accepted");
      require(!entry.hardLink, "a hard link was accepted");
    }
  }
  return 0;
}
