#pragma once
// The shared diagnostic log: one plain-text file appended by every module of the process
// and by other processes, serialised by a named mutex. Logging is off unless the registry
// switch "jexlog" is 1; call sites ask isEnabled before building any text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Common/CriticalSection.h"
#include "Common/Exception.h"
#include "Common/Mutex.h"
#include "Common/SecurityEveryone.h"

constexpr int32_t LOG_TRACE = 2;
constexpr int32_t LOG_MESSAGE = 8;
constexpr int32_t LOG_ALL = -1;

class LoggerComponent {
 public:
  explicit LoggerComponent(const wchar_t* name) : name_(name) {}
  virtual std::wstring getName() const { return name_; }
  virtual void setLevel(int32_t level) { level_ = level; }
  virtual int32_t getLevel() const { return level_; }
  virtual ~LoggerComponent() = default;

 private:
  friend class BasicLogger;  // reads the name of a plain component without copying it per line

  std::wstring name_;
  int32_t level_ = LOG_ALL;
};

// The six components; each module (program, updater library) has its own set.
extern LoggerComponent logAll;            // "All": consulted by every check, never written under
extern LoggerComponent logJEXInit;        // "JEXInit"
extern LoggerComponent logGUIMode;        // "GUIMode"
extern LoggerComponent logUpdater;        // "Updater"
extern LoggerComponent logNonGuiMode;     // "nonGuiMode"
extern LoggerComponent logCommInterface;  // "CommInterface"

class BasicLogger {
 public:
  // Configuration values live this long in the cache.
  static constexpr uint32_t kCacheMaxAgeMs = 5000;
  // Every process of the machine shares the log's lock, and one that keeps it must not stop
  // this one: a line waits this long for it and is dropped when it does not get it. After a
  // time-out, lines wait only briefly until one gets the lock again, so that such a process
  // costs a run little more than its lines.
  static constexpr uint32_t kLockWaitMs = 3000;
  static constexpr uint32_t kLockWaitAfterTimeOutMs = 10;

  // A bare file name (no '/') is placed at the root of the system drive. When the lock
  // cannot be made, logging is disabled for the module and this instance never writes.
  BasicLogger(const std::wstring& path, int32_t nameWidth);
  virtual ~BasicLogger();
  BasicLogger(const BasicLogger&) = delete;
  BasicLogger& operator=(const BasicLogger&) = delete;

  // Composes and appends one line under the lock. Callers test isEnabled first; a failure
  // loses the line and never reaches the caller. Control characters of the text are written
  // as escapes (\r, \n, \t, \xNN), so that no text, least of all one from a device, can end
  // its line or make up another; an ellipsis is written as three dots.
  virtual void log(const LoggerComponent& component, int32_t level, const std::wstring& text);
  virtual void log(const LoggerComponent& component, int32_t level, const wchar_t* text);
  // Deletes the log file while holding the lock (nothing when the lock is not obtained).
  virtual void clearLog();
  // Answers "startLog" (-1 when the log file can be opened for reading, else 0); every other
  // name keeps its default.
  virtual void getConfigValue(const std::wstring& name, int32_t& value, int32_t defaultValue);
  virtual void onLogFileMissing();
  virtual std::wstring getLinePrefix(const LoggerComponent& component, int32_t level, const wchar_t* text);
  virtual std::wstring getLineSuffix(const LoggerComponent& component, int32_t level, const wchar_t* text);

  // The module's registered instance; throws Win32Exception "BasicLogger::getInstance()", code 1,
  // when there is none.
  static BasicLogger* getInstance();

  bool isEnabled(const LoggerComponent& component, int32_t level);
  // A value younger than maxAgeMs ticks comes from the cache, else from getConfigValue.
  void getCachedValue(const std::wstring& name, int32_t& value, int32_t defaultValue, uint32_t maxAgeMs);
  // The calling thread's indentation.
  void incrementDepth();
  void decrementDepth();
  int32_t getDepth();
  const std::wstring& getPath() const { return path_; }

 private:
  struct CachedValue {
    std::wstring name;
    int32_t value = 0;
    uint32_t stamp = 0;  // tick count when read
    bool read = false;   // false until getConfigValue has answered
  };
  // Entries made with the instance, so the checks of every line find them without a search.
  enum FixedEntry : size_t { kStartLogEntry, kClockTimeEntry, kProcessIdEntry, kThreadIdEntry };
  struct HeaderSwitches {
    bool clockTime;
    bool processId;
    bool threadId;
  };
  struct LineBytes;

  int32_t& depthOfThisThread();
  static std::wstring_view nameOf(const LoggerComponent& component, std::wstring& copy);
  size_t cacheEntry(std::wstring_view name);
  int32_t cachedValue(std::unique_lock<std::mutex>& cacheLock, size_t entry, int32_t defaultValue, uint32_t maxAgeMs,
                      uint32_t now);
  int32_t readConfigValue(std::unique_lock<std::mutex>& cacheLock, size_t entry, int32_t defaultValue, uint32_t now);
  HeaderSwitches readHeaderSwitches();
  bool composeLine(const LoggerComponent& component, int32_t level, const wchar_t* text, HeaderSwitches switches,
                   LineBytes& line);
  void appendToFile(const LineBytes* line);

  const uint64_t serial_;
  std::unique_ptr<Mutex> lock_;
  // The last wait for the lock timed out.
  std::atomic<bool> lockTimedOut_{false};
  std::wstring path_;
  int32_t nameWidth_;
  CriticalSection depthSection_;
  std::map<uint32_t, int32_t> depths_;
  SecurityEveryone security_{false};
  std::mutex cacheMutex_;
  // A handful of names (the switches and the components): a linear search is the fastest.
  std::vector<CachedValue> cache_;
};

// Reads the switch, makes the module's instance and registers it. `logger` receives the new
// instance, or nullptr when one was registered already (the caller then destroys nothing).
void createLogger(BasicLogger*& logger);

// Entry and exit lines of a traced function, and its messages, at one indentation.
class FunctionTrace {
 public:
  FunctionTrace(BasicLogger* logger, const LoggerComponent& component, const std::wstring& traceName,
                int32_t level, bool traceSwitch);
  ~FunctionTrace();
  FunctionTrace(const FunctionTrace&) = delete;
  FunctionTrace& operator=(const FunctionTrace&) = delete;

  void logMessage(const std::wstring& text);
  // Written after " rc=" on the exit line when not empty.
  void setResult(const std::wstring& text) { result_ = text; }

 private:
  std::wstring traceName_;
  const LoggerComponent* component_;
  std::wstring result_;
  bool enabled_ = false;
  BasicLogger* logger_;
  int32_t level_;
};

// Call-site helpers, so every module follows the same conventions.

// A stand-alone message: the text is built only when LOG_MESSAGE is enabled for the
// component, and a failure inside logging never reaches the caller.
template <class MakeText>
void logMessage(const LoggerComponent& component, MakeText&& makeText) {
  try {
    BasicLogger* logger = BasicLogger::getInstance();
    if (logger->isEnabled(component, LOG_MESSAGE)) logger->log(component, LOG_MESSAGE, makeText());
  } catch (const Win32Exception&) {
  } catch (const std::length_error&) {
  }
}

// The trace name of a traced function: built only when LOG_TRACE is enabled for the
// component, empty otherwise. Throws like getInstance when no logger exists.
template <class MakeName>
std::wstring traceName(const LoggerComponent& component, MakeName&& makeName) {
  return BasicLogger::getInstance()->isEnabled(component, LOG_TRACE) ? std::wstring(makeName())
                                                                      : std::wstring();
}
