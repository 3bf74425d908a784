#include "platform/ExecutableResources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/SystemError.h"
#include "platform/Text.h"

namespace platform {
namespace {

constexpr char kMagic[8] = {'J', 'E', 'X', 'R', 'S', 'R', 'C', '1'};
constexpr uint32_t kVersion = 1;

uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t readU64(const uint8_t* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

void writeU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

void writeU64(std::string& out, uint64_t v) {
  writeU32(out, static_cast<uint32_t>(v));
  writeU32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace

bool parseResourceIndex(const uint8_t* tail, size_t tailSize, uint64_t fileSize,
                        std::vector<ResourceEntry>& entries) {
  entries.clear();
  if (tailSize < kResourceTrailerSize || tailSize > fileSize) return false;
  const uint8_t* trailer = tail + tailSize - kResourceTrailerSize;
  if (std::memcmp(trailer + 16, kMagic, sizeof kMagic) != 0) return false;
  const uint64_t indexOffset = readU64(trailer);
  const uint32_t count = readU32(trailer + 8);
  if (readU32(trailer + 12) != kVersion || count > kMaxResourceEntries) return false;
  const uint64_t indexSize = uint64_t(count) * kResourceEntrySize;
  if (fileSize < kResourceTrailerSize + indexSize) return false;
  if (indexOffset != fileSize - kResourceTrailerSize - indexSize) return false;
  if (tailSize < kResourceTrailerSize + indexSize) return false;

  const uint8_t* index = trailer - indexSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = index + size_t(i) * kResourceEntrySize;
    ResourceEntry entry;
    entry.id = readU32(e);
    entry.checksum = readU32(e + 4);
    entry.offset = readU64(e + 8);
    entry.size = readU64(e + 16);
    const char* name = reinterpret_cast<const char*>(e + 24);
    const size_t nameLength = strnlen(name, kResourceNameMax + 1);
    if (nameLength > kResourceNameMax) return false;
    if (entry.offset > indexOffset || entry.size > indexOffset - entry.offset) return false;
    entry.name.assign(name, nameLength);
    entries.push_back(std::move(entry));
  }
  return true;
}

std::string makeResourceIndex(uint64_t dataEnd, const std::vector<ResourceEntry>& entries) {
  std::string out;
  for (const ResourceEntry& entry : entries) {
    writeU32(out, entry.id);
    writeU32(out, entry.checksum);
    writeU64(out, entry.offset);
    writeU64(out, entry.size);
    char name[kResourceNameMax + 1] = {};
    std::memcpy(name, entry.name.data(), std::min(entry.name.size(), kResourceNameMax));
    out.append(name, sizeof name);
  }
  writeU64(out, dataEnd);
  writeU32(out, static_cast<uint32_t>(entries.size()));
  writeU32(out, kVersion);
  out.append(kMagic, sizeof kMagic);
  return out;
}

std::unique_ptr<ExecutableResources> ExecutableResources::open(const std::wstring& path) {
  OwnedFd fd(::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return nullptr;
  struct stat status {};
  const bool known = fstat(fd.get(), &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    const int error = known ? EINVAL : errno;
    fd.close();  // first, so that its errno cannot replace the error
    setLastError(error);
    return nullptr;
  }
  std::unique_ptr<ExecutableResources> file(new ExecutableResources(std::move(fd), uint64_t(status.st_size)));

  const uint64_t tailSize =
      std::min<uint64_t>(file->size_, kResourceTrailerSize + uint64_t(kMaxResourceEntries) * kResourceEntrySize);
  std::vector<uint8_t> tail(tailSize);
  if (pread(file->fd_.get(), tail.data(), tailSize, off_t(file->size_ - tailSize)) == ssize_t(tailSize)) {
    parseResourceIndex(tail.data(), tail.size(), file->size_, file->entries_);
  }
  return file;
}

// The kernel's name for the running program's file: it opens the very file that was started,
// even when its path has been replaced since.
std::wstring ExecutableResources::ownImagePath() { return L"/proc/self/exe"; }

ExecutableResources::~ExecutableResources() {
  if (mapping_ != nullptr) munmap(mapping_, size_);
}

const ResourceEntry* ExecutableResources::find(uint32_t id) const {
  for (const ResourceEntry& entry : entries_) {
    if (entry.id == id) return &entry;
  }
  setLastError(ENOENT);
  return nullptr;
}

const uint8_t* ExecutableResources::data(const ResourceEntry& entry) {
  if (mapping_ == nullptr) {
    void* mapping = mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_.get(), 0);
    if (mapping == MAP_FAILED) return nullptr;
    mapping_ = mapping;
  }
  return static_cast<const uint8_t*>(mapping_) + entry.offset;
}

void ExecutableResources::releasePages(const uint8_t* bytes, size_t size) {
  const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<uintptr_t>(bytes) & ~(pageSize - 1);
  const auto end = reinterpret_cast<uintptr_t>(bytes) + size;
  // Dropping a read-only shared file mapping's pages loses nothing: they come back from the file.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace platform
