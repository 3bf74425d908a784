// The hive file: read whole without a lock (a writer replaces it by rename, so a reader sees
// either the old file or the new one), written under an exclusive lock on a lock file beside
// it: re-read, change, write a temporary file in the same directory, fsync, rename.
#include "platform/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include "platform/OwnedFd.h"
#include "platform/SystemError.h"
#include "platform/Text.h"
#include "platform/posix/RegistryHive.h"

namespace platform {
namespace {

constexpr const char* kDefaultHivePath = "/var/lib/jex/registry.reg";
// Far beyond any real hive; it keeps a runaway file from exhausting memory.
constexpr off_t kMaxHiveSize = 4 << 20;
// HKEY_LOCAL_MACHINE is readable by every user and written by administrators.
constexpr mode_t kNewHiveMode = 0644;
constexpr mode_t kNewDirectoryMode = 0755;

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int readWhole(int fd, std::string& text) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (st.st_size > kMaxHiveSize) return EFBIG;
  text.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxHiveSize)) return EFBIG;
    text.append(buffer, static_cast<size_t>(n));
  }
}

std::string faultText(const std::string& path, const HiveError& error) {
  return path + ": line " + std::to_string(error.line) + ": " + error.message;
}

// A failure of the file at `path`, in the system's words.
std::string fileErrorText(const std::string& path, int result) {
  auto text = systemMessage(result);
  return path + ": " + (text ? toUtf8(*text) : "error " + std::to_string(result));
}

int parseText(const std::string& path, const std::string& text, Hive& hive, std::string* message) {
  HiveError error;
  if (Hive::parse(text, hive, error)) return 0;
  if (message) *message = faultText(path, error);
  return EBADMSG;
}

// The whole of a file to import: the size limit of the hive holds for it too.
int readFile(const std::string& path, std::string& text) {
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  return readWhole(fd.get(), text);
}

// A missing hive, or a missing directory for it, reads as an empty hive.
int loadHive(const std::string& path, Hive& hive, std::string* message) {
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return 0;
    return errno;
  }
  std::string text;
  if (int rc = readWhole(fd.get(), text)) return rc;
  return parseText(path, text, hive, message);
}

// Creates the missing directories of `directory`, readable by everyone.
int makeDirectories(const std::string& directory) {
  struct stat st {};
  if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (int rc = makeDirectories(directoryOf(directory))) return rc;
  if (::mkdir(directory.c_str(), kNewDirectoryMode) != 0) return errno == EEXIST ? 0 : errno;
  ::chmod(directory.c_str(), kNewDirectoryMode);
  return 0;
}

int lockExclusively(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the text to a temporary file beside the hive and renames it over the hive.
int replaceHive(const std::string& path, const std::string& text, mode_t mode) {
  std::string temporary = path + ".XXXXXX";
  OwnedFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (fd.get() < 0) return errno;
  int rc = 0;
  if (::fchmod(fd.get(), mode) != 0) rc = errno;
  if (rc == 0) rc = writeAll(fd.get(), text);
  if (rc == 0 && ::fsync(fd.get()) != 0) rc = errno;
  if (rc == 0) rc = fd.close();
  if (rc == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) rc = errno;
  if (rc != 0) {
    ::unlink(temporary.c_str());
    return rc;
  }
  // The rename is done and visible; syncing the directory only makes it survive a crash.
  OwnedFd directory(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
  return 0;
}

// A writer that died between creating its temporary file and the rename left the file behind.
// Only the holder of the lock makes one, so while we hold it every such name is a leftover.
void removeLeftoverTemporaries(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
  DIR* listing = ::opendir(directoryOf(path).c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    // The six characters that mkostemp puts in place of "XXXXXX".
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    bool generated = true;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
      generated = generated && std::isalnum(static_cast<unsigned char>(name[i]));
    }
    struct stat st {};
    if (generated && ::fstatat(dirfd(listing), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      ::unlinkat(dirfd(listing), name.c_str(), 0);
    }
  }
  ::closedir(listing);
}

// A change returns 0, or an error that leaves the hive as it is; it sets `changed` false when
// the hive needs no rewrite.
using HiveChange = std::function<int(Hive& hive, bool& changed)>;

int modifyHive(const std::string& path, const HiveChange& change) {
  if (int rc = makeDirectories(directoryOf(path))) return rc;
  std::string lockPath = path + ".lock";
  OwnedFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kNewHiveMode));
  if (lock.get() < 0) return errno;
  if (int rc = lockExclusively(lock.get())) return rc;
  removeLeftoverTemporaries(path);

  // Opening for writing is the permission check: a hive the caller may not write is a
  // denied write, even where the directory would let a rename through.
  Hive hive;
  mode_t mode = kNewHiveMode;
  OwnedFd current(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (current.get() >= 0) {
    struct stat st {};
    if (::fstat(current.get(), &st) != 0) return errno;
    mode = st.st_mode & 07777;
    std::string text;
    if (int rc = readWhole(current.get(), text)) return rc;
    if (int rc = parseText(path, text, hive, nullptr)) return rc;
  } else if (errno != ENOENT) {
    return errno;
  }
  bool changed = true;
  if (int rc = change(hive, changed)) return rc;
  if (!changed) return 0;
  return replaceHive(path, hive.format(), mode);
}

// Runs a registry call, turning an exhausted memory into an error result.
template <typename Call>
int guarded(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
}

// 0 when the key exists, else ENOENT or why the hive cannot be read.
int lookUpKey(const std::string& path, const std::vector<std::wstring>& names) {
  return guarded([&] {
    Hive hive;
    if (int rc = loadHive(path, hive, nullptr)) return rc;
    return hive.findKey(names) ? 0 : ENOENT;
  });
}

}  // namespace

Registry::Registry() {
  const char* fromEnvironment = std::getenv("JEX_REGISTRY");
  path_ = (fromEnvironment && *fromEnvironment) ? fromEnvironment : kDefaultHivePath;
}

Registry::Registry(std::string hivePath) : path_(std::move(hivePath)) {}

int Registry::queryValue(const std::wstring& key, const std::wstring& name, RegValue& out) const {
  return guarded([&] {
    auto names = splitKeyPath(key);
    if (!names) return EINVAL;
    Hive hive;
    if (int rc = loadHive(path_, hive, nullptr)) return rc;
    const HiveKey* found = hive.findKey(*names);
    const RegValue* value = found ? found->findValue(name) : nullptr;
    if (value == nullptr) return ENOENT;
    out = *value;
    return 0;
  });
}

int Registry::queryValue(const std::wstring& key, const std::wstring& name, void* buffer,
                         uint32_t& size, RegType* type) const {
  RegValue value;
  if (int rc = queryValue(key, name, value)) return rc;
  if (type) *type = value.type;
  auto needed = static_cast<uint32_t>(value.data.size());
  if (buffer != nullptr && needed > size) {
    size = needed;
    return EOVERFLOW;
  }
  if (buffer != nullptr && needed > 0) std::memcpy(buffer, value.data.data(), needed);
  size = needed;
  return 0;
}

bool Registry::keyExists(const std::wstring& key) const {
  auto names = splitKeyPath(key);
  return names && lookUpKey(path_, *names) == 0;
}

int Registry::setValue(const std::wstring& key, const std::wstring& name, const RegValue& value) {
  auto names = splitKeyPath(key);
  if (!names || !isValidValueName(name)) return EINVAL;
  return guarded([&] {
    return modifyHive(path_, [&](Hive& hive, bool& changed) {
      const HiveKey* existing = hive.findKey(*names);
      const RegValue* old = existing ? existing->findValue(name) : nullptr;
      changed = old == nullptr || !(*old == value);
      hive.createKey(*names).setValue(name, value);
      return 0;
    });
  });
}

int Registry::createKey(const std::wstring& key) {
  auto names = splitKeyPath(key);
  if (!names) return EINVAL;
  return guarded([&] {
    return modifyHive(path_, [&](Hive& hive, bool& changed) {
      changed = hive.findKey(*names) == nullptr;
      hive.createKey(*names);
      return 0;
    });
  });
}

int Registry::deleteValue(const std::wstring& key, const std::wstring& name) {
  auto names = splitKeyPath(key);
  if (!names) return EINVAL;
  // Nothing to delete needs no lock, and creates no directory for a hive that is not there.
  RegValue unused;
  if (int rc = queryValue(key, name, unused)) return rc;
  return guarded([&] {
    return modifyHive(path_, [&](Hive& hive, bool&) {
      const HiveKey* found = hive.findKey(*names);
      if (found == nullptr || found->findValue(name) == nullptr) return ENOENT;
      hive.createKey(*names).deleteValue(name);
      return 0;
    });
  });
}

int Registry::deleteKey(const std::wstring& key) {
  auto names = splitKeyPath(key);
  if (!names || names->empty()) return EINVAL;
  if (int rc = lookUpKey(path_, *names)) return rc;
  return guarded([&] {
    return modifyHive(path_, [&](Hive& hive, bool&) { return hive.deleteKey(*names) ? 0 : ENOENT; });
  });
}

int Registry::exportText(std::string& out, std::string& error) const {
  int rc = guarded([&] {
    Hive hive;
    if (int loaded = loadHive(path_, hive, &error)) return loaded;
    out = hive.format();
    return 0;
  });
  if (rc != 0 && rc != EBADMSG) error = errorText(rc);
  return rc;
}

int Registry::exportForRegistryEditor(const std::wstring& key, std::string& out, std::string& error) const {
  auto names = splitKeyPath(key);
  if (!names) return EINVAL;
  int rc = guarded([&] {
    Hive hive;
    if (int loaded = loadHive(path_, hive, &error)) return loaded;
    auto text = hive.format(*names);
    if (!text) return ENOENT;
    out = toRegistryEditorForm(*text);
    return 0;
  });
  if (rc != 0 && rc != EBADMSG && rc != ENOENT) error = errorText(rc);
  return rc;
}

int Registry::importFile(const std::string& regFile, std::string& error) {
  std::string text;
  if (int rc = guarded([&] { return readFile(regFile, text); })) {
    error = fileErrorText(regFile, rc);
    return rc;
  }
  std::optional<HiveError> fault;
  int rc = guarded([&] {
    return modifyHive(path_, [&](Hive& hive, bool&) {
      HiveError found;
      if (hive.merge(text, found)) return 0;
      fault = found;
      return EBADMSG;
    });
  });
  if (fault) {
    error = faultText(regFile, *fault);
  } else if (rc != 0) {
    error = errorText(rc);
  }
  return rc;
}

std::string Registry::errorText(int result) const {
  if (result == EBADMSG) {
    std::string message;
    Hive hive;
    int rc = guarded([&] { return loadHive(path_, hive, &message); });
    if (rc == EBADMSG) return message;
  }
  return fileErrorText(path_, result);
}

}  // namespace platform
