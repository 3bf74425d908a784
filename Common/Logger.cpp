#include "Common/Logger.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include "Common/InterProcessLock.h"
#include "Common/LoggerTesting.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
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

bool loggingDisabled() { return moduleState.loggingDisabled.load(std::memory_order_relaxed); }
void disableLogging() { moduleState.loggingDisabled.store(true, std::memory_order_relaxed); }

// "jexlog" under one key: on only when 4 bytes read successfully hold 1.
bool switchIsOn(const platform::Registry& registry, const wchar_t* key) {
  uint32_t value = 0;
  uint32_t size = sizeof value;
  return registry.queryValue(key, L"jexlog", &value, size) == 0 && value == 1;
}

void appendPadded(std::wstring& out, uint32_t value, int width, uint32_t radix) {
  wchar_t digits[16];
  int count = 0;
  do {
    uint32_t digit = value % radix;
    digits[count++] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + (digit - 10));
    value /= radix;
  } while (value != 0);
  for (int i = count; i < width; ++i) out += L'0';
  while (count > 0) out += digits[--count];
}

// The log file is 8-bit text: code points up to U+00FF are their own byte; anything above
// fails the whole line.
bool toLatin1(const std::wstring& text, std::string& bytes) {
  bytes.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    if (c > 0xFF) return false;
    bytes[i] = static_cast<char>(c);
  }
  return true;
}

}  // namespace

void resetLoggerModuleForTesting() {
  moduleState.instance = nullptr;
  moduleState.registered = false;
  moduleState.loggingDisabled = false;
}

BasicLogger::BasicLogger(const std::wstring& path, int32_t nameWidth) : nameWidth_(nameWidth) {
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

bool BasicLogger::isEnabled(const LoggerComponent& component, int32_t level) {
  if (loggingDisabled()) return false;
  if (level & kAlwaysLevel) return true;
  int32_t startLog = 0;
  getCachedValue(kStartLog, startLog, 0, kCacheMaxAgeMs);
  if (startLog == 0) return false;
  int32_t allMask = 0;
  getCachedValue(logAll.getName(), allMask, logAll.getLevel(), kCacheMaxAgeMs);
  int32_t componentMask = 0;
  getCachedValue(component.getName(), componentMask, component.getLevel(), kCacheMaxAgeMs);
  return (level & allMask) != 0 || (level & componentMask) != 0;
}

void BasicLogger::getCachedValue(const std::wstring& name, int32_t& value, int32_t defaultValue,
                                 uint32_t maxAgeMs) {
  uint32_t now = platform::clock().tickCount();
  {
    std::lock_guard<std::mutex> guard(cacheMutex_);
    auto entry = cache_.find(name);
    // A value read in this very tick, or stamped after a wrap of the tick count, is read again.
    if (entry != cache_.end() && entry->second.second < now && now - entry->second.second < maxAgeMs) {
      value = entry->second.first;
      return;
    }
  }
  getConfigValue(name, value, defaultValue);
  std::lock_guard<std::mutex> guard(cacheMutex_);
  cache_.insert_or_assign(name, std::make_pair(value, now));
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

void BasicLogger::incrementDepth() {
  CriticalSectionGuard guard(depthSection_);
  ++depths_[platform::currentThreadId()];
}

void BasicLogger::decrementDepth() {
  CriticalSectionGuard guard(depthSection_);
  --depths_[platform::currentThreadId()];
}

int32_t BasicLogger::getDepth() {
  CriticalSectionGuard guard(depthSection_);
  return depths_[platform::currentThreadId()];
}

void BasicLogger::log(const LoggerComponent& component, int32_t level, const std::wstring& text) {
  log(component, level, text.c_str());
}

void BasicLogger::log(const LoggerComponent& component, int32_t level, const wchar_t* text) {
  // An instance of a module whose logging is off, or without its lock, never writes.
  if (loggingDisabled() || !lock_) return;
  try {
    int32_t clockTime = 0;
    int32_t processId = 0;
    int32_t threadId = 0;
    getCachedValue(kClockTimeInHeader, clockTime, 1, kCacheMaxAgeMs);
    getCachedValue(kProcessIdInHeader, processId, 0, kCacheMaxAgeMs);
    getCachedValue(kThreadIdInHeader, threadId, 0, kCacheMaxAgeMs);
    // A switch is on when its value, taken as unsigned, is above 0.
    InterProcessLock guard(lock_.get());
    appendToFile(composeLine(component, level, text ? text : L"", clockTime != 0, processId != 0,
                             threadId != 0));
  } catch (const Exception&) {
  } catch (const std::exception&) {
  }
}

std::wstring BasicLogger::composeLine(const LoggerComponent& component, int32_t level, const wchar_t* text,
                                      bool clockTime, bool processId, bool threadId) {
  std::wstring line = getLinePrefix(component, level, text);
  line.reserve(line.size() + 64 + std::wcslen(text));
  if (clockTime) {
    platform::LocalTime now = platform::clock().localTime();
    appendPadded(line, static_cast<uint32_t>(now.year), 4, 10);
    line += L'/';
    appendPadded(line, static_cast<uint32_t>(now.month), 2, 10);
    line += L'/';
    appendPadded(line, static_cast<uint32_t>(now.day), 2, 10);
    line += L'-';
    appendPadded(line, static_cast<uint32_t>(now.hour), 2, 10);
    line += L':';
    appendPadded(line, static_cast<uint32_t>(now.minute), 2, 10);
    line += L':';
    appendPadded(line, static_cast<uint32_t>(now.second), 2, 10);
    line += L'.';
    appendPadded(line, static_cast<uint32_t>(now.millisecond), 3, 10);
    line += L' ';
  }
  if (processId) {
    line += L"pid=";
    appendPadded(line, platform::currentProcessId(), 4, 16);
    line += L' ';
  }
  if (threadId) {
    line += L"tid=";
    appendPadded(line, platform::currentThreadId(), 4, 16);
    line += L' ';
  }
  std::wstring name = component.getName();
  line += name;
  if (nameWidth_ > 0 && name.size() < static_cast<size_t>(nameWidth_)) line.append(nameWidth_ - name.size(), L' ');
  line += L' ';
  int32_t depth = getDepth();
  if (depth > 0) line.append(static_cast<size_t>(depth), L' ');
  line += text;
  line += getLineSuffix(component, level, text);
  line += L"\r\n";
  return line;
}

// Called with the lock held. Opening the existing file doubles as the probe for a missing one.
void BasicLogger::appendToFile(const std::wstring& line) {
  SecurityAttributes* attributes = security_.getSecurityAttributes();
  std::optional<uint32_t> permissions;
  if (attributes && attributes->descriptor) permissions = attributes->descriptor->filePermissions;
  platform::AppendFile file;
  if (file.open(path_, platform::AppendFile::Mode::OpenExisting, permissions) != 0) {
    onLogFileMissing();
    if (file.open(path_, platform::AppendFile::Mode::OpenAlways, permissions) != 0) return;
  }
  std::string bytes;
  if (!toLatin1(line, bytes)) return;
  file.append(bytes.data(), bytes.size());
}

void BasicLogger::clearLog() {
  if (!lock_) return;
  InterProcessLock guard(lock_.get());
  platform::deleteFile(path_);
}

void createLogger(BasicLogger*& logger) {
  logger = nullptr;
  std::wstring path;
  if (auto directory = platform::expandEnvironmentStrings(L"%ALLUSERSPROFILE%/")) path = *directory;
  path += kLogFileName;

  platform::Registry registry;
  bool on = switchIsOn(registry, L"Software\\Talvern") || switchIsOn(registry, L"Software\\Vosk");

  // Only a missing file is created here; a missing directory is left to fail later. Every
  // process of every user appends to it, so it is made writable by everyone.
  if (on && platform::queryAttributes(path) == ENOENT) {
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
