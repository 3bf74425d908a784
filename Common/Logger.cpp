#include "Common/Logger.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <optional>
#include <typeinfo>

#include "Common/InterProcessLock.h"
#include "Common/LoggerTesting.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Registry.h"
#include "platform/Thread.h"

namespace {

const wchar_t kLogFileName[] = L"JEXlog.txt";
const wchar_t kLockPrefix[] = L"TVLOG_";
const wchar_t kStartLog[] = L"startLog";
const wchar_t kClockTimeInHeader[] = L"Clocktime_In_Header";
const wchar_t kProcessIdInHeader[] = L"Proc_Id_In_Header";
const wchar_t kThreadIdInHeader[] = L"Thread_Id_In_Header";
// The level bit that is enabled whenever logging is, whatever the masks and the log file.
constexpr int32_t kAlwaysLevel = 1;

// One set per module. Written during start-up before other threads exist; atomics keep the
// later reads from every logging thread well defined.
struct ModuleState {
  std::atomic<BasicLogger*> instance{nullptr};
  std::atomic<bool> registered{false};
  std::atomic<bool> loggingDisabled{false};
};
ModuleState moduleState;

// Serial numbers of logger instances; 0 is never given.
std::atomic<uint64_t> lastInstanceSerial{0};

// Where the calling thread's entry of an instance's depth table is (see depthOfThisThread).
struct RememberedDepth {
  uint64_t instance = 0;  // serial number
  uint32_t thread = 0;
  int32_t* depth = nullptr;
};
thread_local RememberedDepth rememberedDepth;

bool loggingDisabled() { return moduleState.loggingDisabled.load(std::memory_order_relaxed); }
void disableLogging() { moduleState.loggingDisabled.store(true, std::memory_order_relaxed); }

// "jexlog" under one key: on only when 4 bytes read successfully hold 1.
bool switchIsOn(const platform::Registry& registry, const wchar_t* key) {
  uint32_t value = 0;
  uint32_t size = sizeof value;
  return registry.queryValue(key, L"jexlog", &value, size) == 0 && value == 1;
}

// Writes `value` in `Radix` (lowercase letters) zero-padded to `width`, a wider value whole,
// and returns the end of what it wrote.
template <uint32_t Radix>
char* putPadded(char* at, uint32_t value, int width) {
  int count = 1;
  for (uint32_t rest = value / Radix; rest != 0; rest /= Radix) ++count;
  char* end = at + (count < width ? width : count);
  for (char* digit = end; digit != at; value /= Radix) {
    uint32_t figure = value % Radix;
    *--digit = static_cast<char>(figure < 10 ? '0' + figure : 'a' + (figure - 10));
  }
  return end;
}

// The log file is 8-bit text: a code point up to U+00FF is its own byte. Writes `text` that
// way and ORs every code point into `all`, so that `all` above 0xFF tells that the line
// cannot be written.
char* putLatin1(char* at, std::wstring_view text, uint32_t& all) {
  for (wchar_t c : text) {
    all |= static_cast<uint32_t>(c);
    *at++ = static_cast<char>(c);
  }
  return at;
}

// A message's text is 8-bit text too, with two exceptions. Control characters (C0, DEL and
// C1, whose NEL some readers take for a line break) are written as escapes. The ellipsis,
// which ends one of the updater's messages, is written as three dots: the byte a Western
// Windows code page has for it, 0x85, is NEL in the Latin-1 the log is written in.
constexpr uint32_t kEllipsis = 0x2026;

// A character written as its own byte: printable Latin-1, nearly every character of a message.
bool isPlain(uint32_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF); }

// The bytes a message takes in the log; nullopt when a character cannot be written.
std::optional<size_t> messageSize(std::wstring_view text) {
  size_t size = 0;
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    if (isPlain(c)) {
      size += 1;
    } else if (c == kEllipsis) {
      size += 3;
    } else if (c > 0xFF) {
      return std::nullopt;
    } else {
      size += c == '\r' || c == '\n' || c == '\t' ? 2 : 4;
    }
  }
  return size;
}

// Writes a message that messageSize accepted.
char* putMessage(char* at, std::wstring_view text) {
  for (wchar_t wc : text) {
    const auto c = static_cast<uint32_t>(wc);
    if (isPlain(c)) {
      *at++ = static_cast<char>(c);
      continue;
    }
    if (c == kEllipsis) {
      at = std::copy_n("...", 3, at);
      continue;
    }
    *at++ = '\\';
    switch (c) {
      case '\r':
        *at++ = 'r';
        break;
      case '\n':
        *at++ = 'n';
        break;
      case '\t':
        *at++ = 't';
        break;
      default:
        *at++ = 'x';
        at = putPadded<16>(at, c, 2);
    }
  }
  return at;
}

// A cached value is fresh when it was stamped before this tick and less than maxAgeMs ago; a
// value read in this very tick, or stamped after a wrap of the tick count, is read again.
bool isFresh(uint32_t stamp, uint32_t now, uint32_t maxAgeMs) { return stamp < now && now - stamp < maxAgeMs; }

}  // namespace

namespace {

// The waits for the log's lock; tests shorten them (they are real time: the holder is another
// process).
std::atomic<uint32_t> lockWaitMs{BasicLogger::kLockWaitMs};
std::atomic<uint32_t> lockWaitAfterTimeOutMs{BasicLogger::kLockWaitAfterTimeOutMs};

}  // namespace

void resetLoggerModuleForTesting() {
  moduleState.instance = nullptr;
  moduleState.registered = false;
  moduleState.loggingDisabled = false;
  setLogLockWaitsForTesting(BasicLogger::kLockWaitMs, BasicLogger::kLockWaitAfterTimeOutMs);
}

void setLogLockWaitsForTesting(uint32_t milliseconds, uint32_t afterTimeOutMilliseconds) {
  lockWaitMs.store(milliseconds);
  lockWaitAfterTimeOutMs.store(afterTimeOutMilliseconds);
}

// The 8-bit bytes of one line: on the stack, unless the line is too long for it.
struct BasicLogger::LineBytes {
  char* resize(size_t newSize) {
    size = newSize;
    if (newSize <= sizeof onStack) return data = onStack;
    onHeap.resize(newSize);
    return data = onHeap.data();
  }

  char onStack[1024];
  std::string onHeap;
  char* data = onStack;
  size_t size = 0;
};

BasicLogger::BasicLogger(const std::wstring& path, int32_t nameWidth)
    : serial_(lastInstanceSerial.fetch_add(1, std::memory_order_relaxed) + 1),
      nameWidth_(nameWidth),
      cache_{{kStartLog}, {kClockTimeInHeader}, {kProcessIdInHeader}, {kThreadIdInHeader}} {
  try {
    size_t separator = path.find_last_of(L'/');
    bool bareName = separator == std::wstring::npos;
    path_ = bareName ? platform::systemDriveRoot() + path : path;
    lock_ = std::make_unique<Mutex>(false, kLockPrefix + (bareName ? path : path.substr(separator + 1)), true);
  } catch (const Win32Exception&) {
    disableLogging();
  }
}

BasicLogger::~BasicLogger() = default;

BasicLogger* BasicLogger::getInstance() {
  if (!moduleState.registered.load(std::memory_order_acquire)) {
    throw Win32Exception(L"BasicLogger::getInstance()", 1, L"", 0);
  }
  return moduleState.instance.load(std::memory_order_relaxed);
}

std::wstring_view BasicLogger::nameOf(const LoggerComponent& component, std::wstring& copy) {
  if (typeid(component) == typeid(LoggerComponent)) return component.name_;
  copy = component.getName();  // a derived component answers for itself
  return copy;
}

bool BasicLogger::isEnabled(const LoggerComponent& component, int32_t level) {
  if (loggingDisabled()) return false;
  if (level & kAlwaysLevel) return true;
  std::wstring allCopy;
  std::wstring componentCopy;
  const std::wstring_view allName = nameOf(logAll, allCopy);
  const std::wstring_view componentName = nameOf(component, componentCopy);
  const int32_t allDefault = logAll.getLevel();
  const int32_t componentDefault = component.getLevel();
  const uint32_t now = platform::clock().tickCount();
  std::unique_lock<std::mutex> cacheLock(cacheMutex_);
  if (cachedValue(cacheLock, kStartLogEntry, 0, kCacheMaxAgeMs, now) == 0) return false;
  int32_t allMask = cachedValue(cacheLock, cacheEntry(allName), allDefault, kCacheMaxAgeMs, now);
  int32_t componentMask = cachedValue(cacheLock, cacheEntry(componentName), componentDefault, kCacheMaxAgeMs, now);
  return (level & allMask) != 0 || (level & componentMask) != 0;
}

void BasicLogger::getCachedValue(const std::wstring& name, int32_t& value, int32_t defaultValue,
                                 uint32_t maxAgeMs) {
  const uint32_t now = platform::clock().tickCount();
  std::unique_lock<std::mutex> cacheLock(cacheMutex_);
  value = cachedValue(cacheLock, cacheEntry(name), defaultValue, maxAgeMs, now);
}

// Called with the cache lock held: the entry of `name`, made unread when there is none.
size_t BasicLogger::cacheEntry(std::wstring_view name) {
  for (size_t entry = 0; entry < cache_.size(); ++entry) {
    if (cache_[entry].name == name) return entry;
  }
  cache_.push_back(CachedValue{std::wstring(name)});
  return cache_.size() - 1;
}

// Called and left with the cache lock held.
int32_t BasicLogger::cachedValue(std::unique_lock<std::mutex>& cacheLock, size_t entry, int32_t defaultValue,
                                 uint32_t maxAgeMs, uint32_t now) {
  const CachedValue& cached = cache_[entry];
  if (cached.read && isFresh(cached.stamp, now, maxAgeMs)) return cached.value;
  return readConfigValue(cacheLock, entry, defaultValue, now);
}

// Called and left with the cache lock held; getConfigValue, which a derived logger may
// make slow or reentrant, runs without it.
int32_t BasicLogger::readConfigValue(std::unique_lock<std::mutex>& cacheLock, size_t entry, int32_t defaultValue,
                                     uint32_t now) {
  const std::wstring name = cache_[entry].name;
  cacheLock.unlock();
  int32_t value = 0;
  getConfigValue(name, value, defaultValue);
  cacheLock.lock();
  // Entries are only ever added, so the index still names the same entry.
  cache_[entry].value = value;
  cache_[entry].stamp = now;
  cache_[entry].read = true;
  return value;
}

void BasicLogger::getConfigValue(const std::wstring& name, int32_t& value, int32_t defaultValue) {
  value = defaultValue;
  if (name == kStartLog) value = platform::checkReadable(path_) == 0 ? -1 : 0;
}

void BasicLogger::onLogFileMissing() {}

std::wstring BasicLogger::getLinePrefix(const LoggerComponent&, int32_t, const wchar_t*) {
  return std::wstring();
}

std::wstring BasicLogger::getLineSuffix(const LoggerComponent&, int32_t, const wchar_t*) {
  return std::wstring();
}

void BasicLogger::incrementDepth() { ++depthOfThisThread(); }

void BasicLogger::decrementDepth() { --depthOfThisThread(); }

int32_t BasicLogger::getDepth() { return depthOfThisThread(); }

// The calling thread's entry of the depth table. A thread remembers where its entry is, so
// that its lines need neither the critical section nor a search: only the critical section
// adds entries, entries never move and are never removed while the instance lives, and only
// their own thread reads or changes them. The instance's serial number, never reused, keeps
// a later instance at the same address from being taken for this one; the thread id, new in
// a forked child, gives the child its own entry.
int32_t& BasicLogger::depthOfThisThread() {
  const uint32_t thread = platform::currentThreadId();
  if (rememberedDepth.instance != serial_ || rememberedDepth.thread != thread) {
    CriticalSectionGuard guard(depthSection_);
    rememberedDepth = RememberedDepth{serial_, thread, &depths_[thread]};
  }
  return *rememberedDepth.depth;
}

void BasicLogger::log(const LoggerComponent& component, int32_t level, const std::wstring& text) {
  log(component, level, text.c_str());
}

void BasicLogger::log(const LoggerComponent& component, int32_t level, const wchar_t* text) {
  // An instance of a module whose logging is off, or without its lock, never writes.
  if (loggingDisabled() || !lock_) return;
  try {
    HeaderSwitches switches = readHeaderSwitches();
    InterProcessLock guard(lock_.get(), lockTimedOut_.load(std::memory_order_relaxed) ? lockWaitAfterTimeOutMs.load()
                                                                                      : lockWaitMs.load());
    lockTimedOut_.store(!guard.isHeld(), std::memory_order_relaxed);
    if (!guard.isHeld()) return;
    LineBytes line;
    bool composed = composeLine(component, level, text ? text : L"", switches, line);
    appendToFile(composed ? &line : nullptr);
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

BasicLogger::HeaderSwitches BasicLogger::readHeaderSwitches() {
  const uint32_t now = platform::clock().tickCount();
  std::unique_lock<std::mutex> cacheLock(cacheMutex_);
  // A switch is on when its value, taken as unsigned, is above 0.
  return HeaderSwitches{cachedValue(cacheLock, kClockTimeEntry, 1, kCacheMaxAgeMs, now) != 0,
                        cachedValue(cacheLock, kProcessIdEntry, 0, kCacheMaxAgeMs, now) != 0,
                        cachedValue(cacheLock, kThreadIdEntry, 0, kCacheMaxAgeMs, now) != 0};
}

// Called with the lock held. False when a character cannot be written (see putLatin1 and
// messageSize): nothing of the line may be written then.
bool BasicLogger::composeLine(const LoggerComponent& component, int32_t level, const wchar_t* text,
                              HeaderSwitches switches, LineBytes& line) {
  const std::wstring prefix = getLinePrefix(component, level, text);
  const std::wstring suffix = getLineSuffix(component, level, text);
  std::wstring nameCopy;
  const std::wstring_view name = nameOf(component, nameCopy);
  const std::wstring_view body(text, std::wcslen(text));

  // Time stamp and ids: every field zero-padded, at most 10 digits each.
  char header[128];
  char* end = header;
  if (switches.clockTime) {
    platform::LocalTime now = platform::clock().localTime();
    end = putPadded<10>(end, static_cast<uint32_t>(now.year), 4);
    *end++ = '/';
    end = putPadded<10>(end, static_cast<uint32_t>(now.month), 2);
    *end++ = '/';
    end = putPadded<10>(end, static_cast<uint32_t>(now.day), 2);
    *end++ = '-';
    end = putPadded<10>(end, static_cast<uint32_t>(now.hour), 2);
    *end++ = ':';
    end = putPadded<10>(end, static_cast<uint32_t>(now.minute), 2);
    *end++ = ':';
    end = putPadded<10>(end, static_cast<uint32_t>(now.second), 2);
    *end++ = '.';
    end = putPadded<10>(end, static_cast<uint32_t>(now.millisecond), 3);
    *end++ = ' ';
  }
  if (switches.processId) {
    end = std::copy_n("pid=", 4, end);
    end = putPadded<16>(end, platform::currentProcessId(), 4);
    *end++ = ' ';
  }
  if (switches.threadId) {
    end = std::copy_n("tid=", 4, end);
    end = putPadded<16>(end, platform::currentThreadId(), 4);
    *end++ = ' ';
  }
  const size_t headerSize = static_cast<size_t>(end - header);
  // A longer name is written whole.
  const size_t namePadding = nameWidth_ > 0 && name.size() < static_cast<size_t>(nameWidth_)
                                 ? static_cast<size_t>(nameWidth_) - name.size()
                                 : 0;
  const int32_t depth = getDepth();
  const size_t indentation = depth > 0 ? static_cast<size_t>(depth) : 0;
  const std::optional<size_t> bodySize = messageSize(body);
  if (!bodySize) return false;

  char* at = line.resize(prefix.size() + headerSize + name.size() + namePadding + 1 + indentation + *bodySize +
                         suffix.size() + 2);
  uint32_t all = 0;
  at = putLatin1(at, prefix, all);
  at = std::copy_n(header, headerSize, at);
  at = putLatin1(at, name, all);
  at = std::fill_n(at, namePadding + 1, ' ');
  at = std::fill_n(at, indentation, ' ');
  at = putMessage(at, body);
  at = putLatin1(at, suffix, all);
  *at++ = '\r';
  *at = '\n';
  return all <= 0xFF;
}

// Called with the lock held. Opening the existing file doubles as the probe for a missing
// one. The file is opened, and made when missing, even for a line that could not be
// composed (none): only that line's bytes are lost.
void BasicLogger::appendToFile(const LineBytes* line) {
  SecurityAttributes* attributes = security_.getSecurityAttributes();
  std::optional<uint32_t> permissions;
  if (attributes && attributes->descriptor) permissions = attributes->descriptor->filePermissions;
  platform::AppendFile file;
  if (file.open(path_, platform::AppendFile::Mode::OpenExisting, permissions) != 0) {
    onLogFileMissing();
    if (file.open(path_, platform::AppendFile::Mode::OpenAlways, permissions) != 0) return;
  }
  if (line) file.append(line->data, line->size);
}

void BasicLogger::clearLog() {
  if (!lock_) return;
  InterProcessLock guard(lock_.get(), lockWaitMs.load());
  if (guard.isHeld()) platform::deleteFile(path_);
}

void createLogger(BasicLogger*& logger) {
  logger = nullptr;
  const std::optional<std::wstring> directory = platform::expandEnvironmentStrings(L"%ALLUSERSPROFILE%");
  const std::wstring path = directory ? platform::joinPath(*directory, kLogFileName) : std::wstring(kLogFileName);

  platform::Registry registry;
  bool on = switchIsOn(registry, L"Software\\Talvern") || switchIsOn(registry, L"Software\\Vosk");

  // Only a missing file in the profile directory is created here; a missing directory is left
  // to fail later. A failed expansion leaves the bare name, which the logger places at the
  // root of the system drive: created here it would land in the current directory instead,
  // so nothing is. Every process of every user appends to the file, so it is made writable
  // by everyone.
  if (on && directory && platform::queryAttributes(path) == ENOENT) {
    platform::createEmptyFile(path, SecurityDescriptor().filePermissions);
  }

  auto created = std::make_unique<BasicLogger>(path, 25);
  if (!moduleState.registered.load(std::memory_order_acquire)) {
    moduleState.instance.store(created.get(), std::memory_order_relaxed);
    moduleState.registered.store(true, std::memory_order_release);
    logger = created.release();
  }
  if (!on) disableLogging();
}
