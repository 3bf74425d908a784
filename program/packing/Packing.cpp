/*
 * Builds a distributable program from a runtime image, a self-extractor stub and two directories.
 * makeArchive walks a directory, sorts its paths and writes each directory and regular file
 * through libarchive into an in-memory string, recording a checksum for each file's content.
 * makeSelfExtractor puts the stub before an archive and appends a one-entry resource index that
 * carries the archive's checksum. packProgram refuses a runtime that already has an index, builds
 * both archives, appends a self-extractor for each and the optional config.ini copy, closes with
 * an index over all of them, and writes the whole image to a temporary file that is then renamed
 * over the output.
 */
#include "program/packing/Packing.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/ExecutableResources.h"
#include "sfx/SfxArchive.h"

namespace packing {
namespace {

namespace fs = std::filesystem;

// libarchive write callback: `out` is the std::string given as client data to archive_write_open,
// and each block the writer emits is appended to it; the whole block is reported as consumed.
la_ssize_t appendToString(archive*, void* out, const void* data, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

// Callers pass errno straight after the failing call, before anything else can overwrite it.
std::string systemError(const std::string& what, int code) { return what + ": " + std::strerror(code); }

// Entry names are relative to `dir` with '/' separators, so they do not depend on where the
// directory lies or which path reached it. lstat is used so that a symbolic link is seen as a link
// and refused below, not packed as its target.
bool addEntry(archive* writer, const fs::path& dir, const fs::path& path, std::string& error) {
  const std::string relative = fs::relative(path, dir).generic_string();
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) {
    error = systemError(path.string(), errno);
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    error = path.string() + ": only regular files and directories can be packed";
    return false;
  }
  // The entry is freed on every return path, including each error return.
  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname(entry.get(), relative.c_str());
  archive_entry_set_filetype(entry.get(), S_ISDIR(status.st_mode) ? AE_IFDIR : AE_IFREG);
  // Only the permission bits are kept; setuid, setgid and sticky bits are dropped. The
  // modification time keeps whole seconds only.
  archive_entry_set_perm(entry.get(), status.st_mode & 0777);
  archive_entry_set_mtime(entry.get(), status.st_mtime, 0);
  // The size and the checksum are those of the content as it is read for the archive.
  std::string content;
  // Only regular files are read; a directory keeps empty content, so its size is 0 and it gets no
  // checksum.
  if (S_ISREG(status.st_mode) && !readFile(path.string(), content, error)) return false;
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size()));
  if (S_ISREG(status.st_mode)) {
    // The checksum is taken over the same bytes written at the data step, so it matches the
    // archived content even if the file changes after it was read.
    sfx::recordChecksum(entry.get(), sfx::checksum(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
  }
  if (archive_write_header(writer, entry.get()) != ARCHIVE_OK) {
    error = relative + ": " + archive_error_string(writer);
    return false;
  }
  // A directory entry has a header and no data.
  if (S_ISDIR(status.st_mode)) return true;
  // A short write counts as a failure, as does an error.
  if (archive_write_data(writer, content.data(), content.size()) != la_ssize_t(content.size())) {
    error = relative + ": " + archive_error_string(writer);
    return false;
  }
  return true;
}

}  // namespace

// Copies the whole file through its stream buffer in binary mode. An empty file gives empty
// content and success. Only a bad stream counts as a read error; an open failure is reported with
// errno's text.
bool readFile(const std::string& path, std::string& content, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = systemError(path, errno);
    return false;
  }
  std::ostringstream data;
  data << in.rdbuf();
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  content = std::move(data).str();
  return true;
}

// is_directory follows links, so a directory reached through a symbolic link is accepted. The
// recursive iterator does not descend into linked directories, so a link inside shows up as an
// entry, and addEntry refuses it.
bool makeArchive(const std::string& dir, std::string& out, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    error = dir + ": not a directory";
    return false;
  }
  std::vector<fs::path> paths;
  // The walk stops at the first iteration error, which is reported below instead of giving a
  // partial archive.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    paths.push_back(it->path());
  }
  if (ec) {
    error = dir + ": " + ec.message();
    return false;
  }
  // Sorting makes the archive's bytes depend only on names and content, not on the order the file
  // system lists them.
  std::sort(paths.begin(), paths.end());

  std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
  sfx::setPackageFormat(writer.get());
  // `out` is cleared so the archive is not appended to earlier content. On a failure it may be
  // left holding a partial archive.
  out.clear();
  if (archive_write_open(writer.get(), &out, nullptr, appendToString, nullptr) != ARCHIVE_OK) {
    error = archive_error_string(writer.get());
    return false;
  }
  for (const fs::path& path : paths) {
    if (!addEntry(writer.get(), dir, path, error)) return false;
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    error = archive_error_string(writer.get());
    return false;
  }
  return true;
}

// Layout: stub, then archive, then an index built for the size so far. With the 8-byte stub
// "SFX-STUB" and a 100-byte archive, the entry has offset 8 and size 100, and the index starts at
// byte 108.
std::string makeSelfExtractor(const std::string& sfxProgram, const std::string& archive) {
  std::string out = sfxProgram + archive;
  const uint32_t crc = sfx::checksum(reinterpret_cast<const uint8_t*>(archive.data()), archive.size());
  platform::ResourceEntry entry{sfx::kArchiveResourceId, sfx::kArchiveResourceName, crc, sfxProgram.size(),
                                archive.size()};
  return out + platform::makeResourceIndex(out.size(), {entry});
}

bool packProgram(const ProgramParts& parts, const std::string& out, std::string& error) {
  std::vector<platform::ResourceEntry> existing;
  const auto* runtime = reinterpret_cast<const uint8_t*>(parts.runtime.data());
  // A runtime that already parses as carrying an index is refused, so packing works only from a
  // runtime without resources.
  if (platform::parseResourceIndex(runtime, parts.runtime.size(), parts.runtime.size(), existing)) {
    error = "the runtime already carries resources; pack from the runtime without packages";
    return false;
  }
  std::string packageArchive;
  std::string commonArchive;
  if (!makeArchive(parts.packageDir, packageArchive, error) || !makeArchive(parts.commonDir, commonArchive, error)) {
    return false;
  }
  std::string program = parts.runtime;
  std::vector<platform::ResourceEntry> entries;
  // Each tuple holds a pointer to the archive string, so binding the loop variables by value does
  // not copy the archives.
  for (auto [id, name, archive] : {std::tuple{kPackageResourceId, "package.exe", &packageArchive},
                                   std::tuple{kCommonResourceId, "common.exe", &commonArchive}}) {
    std::string sfxImage = makeSelfExtractor(parts.sfx, *archive);
    // Outer entries record checksum 0; only each self-extractor's own index carries the archive's
    // checksum. With a 13-byte runtime, package.exe starts at offset 13 and common.exe starts
    // right after it.
    entries.push_back({id, name, 0, program.size(), sfxImage.size()});
    program += sfxImage;
  }
  const fs::path config = fs::path(parts.packageDir) / "config.ini";
  std::error_code ec;
  // The copy is made only when config.ini is a regular file (links are followed). A failed check
  // leaves the program without the 403 entry.
  if (fs::is_regular_file(config, ec)) {
    std::string text;
    if (!readFile(config.string(), text, error)) return false;
    entries.push_back({kPackageConfigResourceId, "config.ini", 0, program.size(), text.size()});
    program += text;
  }
  program += platform::makeResourceIndex(program.size(), entries);

  const std::string temporary = out + ".tmp";
  // O_TRUNC replaces a temporary file left over from an earlier attempt. The creation mode is
  // reduced by the umask, which is why fchmod sets 0755 again below.
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (fd < 0) {
    error = systemError(temporary, errno);
    return false;
  }
  size_t written = 0;
  // Loops until every byte is written, retrying after EINTR. A write that returns 0 is reported as
  // EIO so the loop cannot spin.
  while (written < program.size()) {
    ssize_t n = write(fd, program.data() + written, program.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = systemError(temporary, n < 0 ? errno : EIO);
      close(fd);
      unlink(temporary.c_str());
      return false;
    }
    written += size_t(n);
  }
  // Short-circuit order: the output is renamed into place only after the mode is set and the
  // descriptor is closed without error. rename replaces `out` in one step, so readers see either
  // the old file or the complete new one.
  if (fchmod(fd, 0755) != 0 || close(fd) != 0 || rename(temporary.c_str(), out.c_str()) != 0) {
    error = systemError(out, errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace packing
