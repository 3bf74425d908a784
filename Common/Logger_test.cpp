#include "Common/Logger.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <chrono>

#include "Common/LoggerTesting.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/testing/FakeClock.h"
#include "testing/PrivateMachine.h"

namespace {

namespace fs = std::filesystem;

// Width of the time stamp, its space, the 25-character name column and its space.
constexpr size_t kHeaderWidth = 23 + 1 + 25 + 1;

std::wstring toWideAscii(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string hex4(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04x", value);
  return buffer;
}

// A logger whose configuration answers come from a table, as a derived logger may do.
class ConfiguredLogger : public BasicLogger {
 public:
  using BasicLogger::BasicLogger;
  void getConfigValue(const std::wstring& name, int32_t& value, int32_t defaultValue) override {
    ++reads;
    auto entry = values.find(name);
    if (entry != values.end()) {
      value = entry->second;
      return;
    }
    BasicLogger::getConfigValue(name, value, defaultValue);
  }
  std::map<std::wstring, int32_t> values;
  int reads = 0;
};

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::NamedMutex::setLockDirectory(dir_.wstring());
    resetLoggerModuleForTesting();
  }

  void TearDown() override {
    delete logger_;
    resetLoggerModuleForTesting();
    platform::NamedMutex::setLockDirectory(L"");
  }

  void setSwitch(const wchar_t* key, const platform::RegValue& value) {
    ASSERT_EQ(platform::Registry().setValue(key, L"jexlog", value), 0);
  }

  BasicLogger* startWithLoggingOn() {
    setSwitch(L"Software\\Talvern", platform::RegValue::dword(1));
    createLogger(logger_);
    return logger_;
  }

  fs::path logPath() const { return machine_.logFile(); }

  std::string logBytes() const { return jex_testing::readFile(logPath()); }

  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    std::string bytes = logBytes();
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "unterminated line";
    return lines;
  }

  // The lines without their time stamp and name column.
  std::vector<std::string> logTexts() const {
    std::vector<std::string> texts;
    for (const std::string& line : logLines()) texts.push_back(line.substr(kHeaderWidth));
    return texts;
  }

  jex_testing::PrivateMachine machine_;
  // The profile directory: the log's, with the lock files and the tests' own files beside it.
  const fs::path dir_ = machine_.profile();
  BasicLogger* logger_ = nullptr;
  platform::FakeClock clock_;
  platform::ScopedClock scopedClock_{clock_};
};

TEST_F(LoggerTest, SwitchDecidesWhetherAnythingIsWritten) {
  using platform::RegValue;
  RegValue binaryOne{platform::RegType::Binary, {1, 0, 0, 0}};
  RegValue qwordOne{platform::RegType::Qword, {1, 0, 0, 0, 0, 0, 0, 0}};
  struct Case {
    const char* name;
    std::optional<RegValue> talvern;
    std::optional<RegValue> vosk;
    bool on;
  } cases[] = {
      {"absent under both keys", std::nullopt, std::nullopt, false},
      {"0", RegValue::dword(0), std::nullopt, false},
      {"2", RegValue::dword(2), RegValue::dword(2), false},
      {"1", RegValue::dword(1), std::nullopt, true},
      {"1 only under Vosk", std::nullopt, RegValue::dword(1), true},
      {"0 then 1 under Vosk", RegValue::dword(0), RegValue::dword(1), true},
      {"4 bytes whatever the type", binaryOne, std::nullopt, true},
      {"too large for 4 bytes", qwordOne, std::nullopt, false},
      {"the text \"1\"", RegValue::string(L"1"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(machine_.registryFile());
    fs::remove(logPath());
    delete logger_;
    logger_ = nullptr;
    resetLoggerModuleForTesting();
    if (c.talvern) setSwitch(L"Software\\Talvern", *c.talvern);
    if (c.vosk) setSwitch(L"Software\\Vosk", *c.vosk);

    createLogger(logger_);
    ASSERT_NE(logger_, nullptr);
    EXPECT_EQ(fs::exists(logPath()), c.on);
    EXPECT_EQ(logger_->isEnabled(logJEXInit, LOG_MESSAGE), c.on);
    EXPECT_EQ(logger_->isEnabled(logGUIMode, LOG_TRACE), c.on);
    EXPECT_EQ(logger_->isEnabled(logUpdater, 1), c.on);
    logMessage(logJEXInit, [] { return std::wstring(L"x"); });
    EXPECT_EQ(fs::exists(logPath()), c.on);
    if (!c.on) {
      // Even a direct call writes nothing when the module's logging is off.
      logger_->log(logJEXInit, 1, L"x");
      EXPECT_FALSE(fs::exists(logPath()));
    }
  }
}

TEST_F(LoggerTest, LineLayoutMatchesTheExample) {
  mode_t previousMask = umask(022);
  startWithLoggingOn();
  umask(previousMask);
  ASSERT_TRUE(fs::exists(logPath()));
  EXPECT_EQ(logBytes(), "");
  EXPECT_EQ(fs::status(logPath()).permissions(), fs::perms(0666));

  clock_.setTick(42);  // 2009/03/05 14:07:09.042
  logMessage(logJEXInit, [] { return std::wstring(L"Beginning JEX execution..."); });
  EXPECT_EQ(logBytes(), "2009/03/05-14:07:09.042 JEXInit" + std::string(18, ' ') + " Beginning JEX execution...\r\n");
}

TEST_F(LoggerTest, LayoutOfFieldsAndColumns) {
  startWithLoggingOn();
  LoggerComponent longName(L"AComponentNameOfThirtyChars___");
  clock_.setLocalTimeBase({987, 12, 31, 23, 59, 59, 0});
  clock_.setTick(7);
  logger_->log(longName, LOG_MESSAGE, L"text");
  logger_->log(logUpdater, LOG_MESSAGE, std::wstring(L""));
  EXPECT_EQ(logBytes(), "0987/12/31-23:59:59.007 AComponentNameOfThirtyChars___ text\r\n"
                       "0987/12/31-23:59:59.007 Updater" + std::string(18 + 1, ' ') + "\r\n");

  // A derived logger may switch the time stamp off and the ids on.
  fs::remove(logPath());
  ConfiguredLogger configured(logPath().wstring(), 25);
  configured.values = {{L"Clocktime_In_Header", 0}, {L"Proc_Id_In_Header", 1}, {L"Thread_Id_In_Header", -1}};
  configured.log(logGUIMode, LOG_MESSAGE, L"ids");
  EXPECT_EQ(logBytes(), "pid=" + hex4(platform::currentProcessId()) + " tid=" + hex4(platform::currentThreadId()) +
                            " GUIMode" + std::string(18, ' ') + " ids\r\n");
  EXPECT_EQ(hex4(0x12345), "12345");
}

TEST_F(LoggerTest, FunctionTraceNestsPerThread) {
  startWithLoggingOn();
  auto traced = [this](int thread, std::latch* entered, std::latch* mayContinue) {
    FunctionTrace outer(logger_, logGUIMode, L"Outer::run(): ", LOG_TRACE, true);
    if (entered) entered->count_down();
    if (mayContinue) mayContinue->wait();
    {
      FunctionTrace inner(logger_, logGUIMode, L"Inner::step: param=" + std::to_wstring(thread) + L".",
                          LOG_TRACE, true);
      inner.logMessage(L"hello");
      inner.setResult(L"0");
    }
    outer.logMessage(L"done");
  };
  // The first thread is inside its outer trace while the second runs whole: its depth is
  // not the second thread's.
  std::latch entered(1);
  std::latch mayContinue(1);
  std::thread first(traced, 1, &entered, &mayContinue);
  entered.wait();
  std::thread second(traced, 2, nullptr, nullptr);
  second.join();
  mayContinue.count_down();
  first.join();

  std::vector<std::string> expected = {
      "+Outer::run(): ",
      "+Outer::run(): ",
      " +Inner::step: param=2.",
      "  Inner::step: param=2.hello",
      " -Inner::step: param=2. rc=0",
      " Outer::run(): done",
      "-Outer::run(): ",
      " +Inner::step: param=1.",
      "  Inner::step: param=1.hello",
      " -Inner::step: param=1. rc=0",
      " Outer::run(): done",
      "-Outer::run(): ",
  };
  EXPECT_EQ(logTexts(), expected);
  EXPECT_EQ(logger_->getDepth(), 0);
}

TEST_F(LoggerTest, FunctionTraceSwitchedOffOrFilteredWritesNothing) {
  ConfiguredLogger configured(logPath().wstring(), 25);
  configured.values = {{L"startLog", -1}, {L"All", 0}, {L"Quiet", 0}};
  LoggerComponent quiet(L"Quiet");
  {
    FunctionTrace off(&configured, logJEXInit, L"Off::f(): ", LOG_TRACE, false);
    EXPECT_EQ(configured.getDepth(), 0);
    FunctionTrace filtered(&configured, quiet, L"Quiet::f(): ", LOG_TRACE, true);
    EXPECT_EQ(configured.getDepth(), 0);
    filtered.logMessage(L"not written");
    // Without its switch the trace keeps no name: its messages are the bare text.
    off.logMessage(L"bare");
  }
  EXPECT_EQ(logTexts(), std::vector<std::string>{"bare"});

  configured.values[L"Quiet"] = LOG_MESSAGE;
  {
    FunctionTrace untraced(&configured, quiet, L"Quiet::g(): ", LOG_TRACE, true);
    EXPECT_EQ(configured.getDepth(), 0);
  }
  EXPECT_EQ(logTexts().size(), 1u);
  EXPECT_TRUE(configured.isEnabled(quiet, LOG_MESSAGE));
  EXPECT_FALSE(configured.isEnabled(quiet, LOG_TRACE));
  EXPECT_TRUE(configured.isEnabled(quiet, 1));
}

TEST_F(LoggerTest, CharactersAboveLatin1DropOnlyTheirLineButTheEllipsisIsThreeDots) {
  startWithLoggingOn();
  logger_->log(logJEXInit, LOG_MESSAGE, L"caf\u00e9 \u00ff");
  logger_->log(logJEXInit, LOG_MESSAGE, L"price \u20ac5");
  logger_->log(logJEXInit, LOG_MESSAGE, L"Retrying\u2026");
  logger_->log(logJEXInit, LOG_MESSAGE, L"\u2026 and \u20ac");
  logger_->log(logJEXInit, LOG_MESSAGE, L"next");
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"caf\xe9 \xff", "Retrying...", "next"}));
}

// Text from a device may carry line breaks and a time stamp of its own: escaped, it stays
// inside its line and forges none.
TEST_F(LoggerTest, ControlCharactersOfTheMessageAreEscaped) {
  startWithLoggingOn();
  struct Case {
    std::wstring text;
    std::string written;
  } cases[] = {
      {L"Verifying device=P\r\n2009/03/05-14:07:09.042 Updater                   Update completed!",
       "Verifying device=P\\r\\n2009/03/05-14:07:09.042 Updater                   Update completed!"},
      {L"a\tb\vc\fd\x1b[2Je", "a\\tb\\x0bc\\x0cd\\x1b[2Je"},
      {L"soh\x01 us\x1f", "soh\\x01 us\\x1f"},
      {L"del\x7f next\x85 c1\x80\x9f", "del\\x7f next\\x85 c1\\x80\\x9f"},
      {L"kept: \\r \x20 ~ \xa0 \xe9 \xff", "kept: \\r \x20 ~ \xa0 \xe9 \xff"},
  };
  for (const Case& c : cases) logger_->log(logUpdater, LOG_MESSAGE, c.text);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.written);
  EXPECT_EQ(logTexts(), expected);

  // A trace's name and its messages are messages too.
  fs::resize_file(logPath(), 0);
  {
    FunctionTrace trace(logger_, logUpdater, L"Device::name(\n): ", LOG_TRACE, true);
    trace.logMessage(L"x\r\n");
  }
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"+Device::name(\\n): ", " Device::name(\\n): x\\r\\n",
                                                  "-Device::name(\\n): "}));
}

TEST_F(LoggerTest, LinksAreNeverWrittenThrough) {
  startWithLoggingOn();
  std::ofstream(dir_ / "target") << "secret";
  fs::remove(logPath());
  fs::create_symlink(dir_ / "target", logPath());
  logger_->log(logJEXInit, LOG_MESSAGE, L"through a symbolic link");
  fs::remove(logPath());
  fs::create_hard_link(dir_ / "target", logPath());
  logger_->log(logJEXInit, LOG_MESSAGE, L"through a hard link");
  std::ifstream in(dir_ / "target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");

  // A dangling link at start-up is not followed to create its target.
  fs::remove(logPath());
  fs::create_symlink(dir_ / "elsewhere", logPath());
  delete logger_;
  logger_ = nullptr;
  resetLoggerModuleForTesting();
  createLogger(logger_);
  logger_->log(logJEXInit, 1, L"line");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

TEST_F(LoggerTest, ConfigurationCacheLivesFiveSecondsWithTheTickRule) {
  startWithLoggingOn();
  clock_.setTick(10000);
  EXPECT_TRUE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));  // read at 10000
  fs::remove(logPath());
  // A value read in this very tick is read again.
  EXPECT_FALSE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));  // read again at 10000
  std::ofstream(logPath()).close();
  clock_.setTick(14999);
  EXPECT_FALSE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));
  clock_.setTick(15000);
  EXPECT_TRUE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));

  // A deleted log file stops ordinary lines once the cache has expired; a line of the level
  // that is always enabled creates it again, and ordinary lines resume after the next expiry.
  fs::remove(logPath());
  clock_.setTick(20001);
  logMessage(logJEXInit, [] { return std::wstring(L"lost"); });
  EXPECT_FALSE(fs::exists(logPath()));
  if (logger_->isEnabled(logJEXInit, 1)) logger_->log(logJEXInit, 1, L"always");
  clock_.setTick(25002);
  logMessage(logJEXInit, [] { return std::wstring(L"resumed"); });
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"always", "resumed"}));

  // After the tick count wraps, a stamp from before the wrap is read again.
  clock_.setTick(0xFFFFFFF0u);
  EXPECT_TRUE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));
  fs::remove(logPath());
  clock_.setTick(5);
  EXPECT_FALSE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));
}

TEST_F(LoggerTest, CachedChecksDoNotAskAgain) {
  ConfiguredLogger configured(logPath().wstring(), 25);
  configured.values = {{L"startLog", -1}};
  configured.isEnabled(logJEXInit, LOG_TRACE);  // startLog, All, JEXInit
  configured.log(logJEXInit, LOG_TRACE, L"x");  // the three header switches
  EXPECT_EQ(configured.reads, 6);
  clock_.advance(1);
  for (int i = 0; i < 100; ++i) {
    configured.isEnabled(logJEXInit, LOG_TRACE);
    configured.log(logJEXInit, LOG_TRACE, L"x");
  }
  EXPECT_EQ(configured.reads, 6);
  clock_.advance(BasicLogger::kCacheMaxAgeMs);
  configured.isEnabled(logJEXInit, LOG_TRACE);
  EXPECT_EQ(configured.reads, 9);
}

TEST_F(LoggerTest, MissingDirectoryAndBareName) {
  setSwitch(L"Software\\Talvern", platform::RegValue::dword(1));
  machine_.environment().set("ALLUSERSPROFILE", (dir_ / "missing").string());
  createLogger(logger_);
  EXPECT_EQ(logger_->getPath(), (dir_ / "missing" / "JEXlog.txt").wstring());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_FALSE(logger_->isEnabled(logJEXInit, LOG_MESSAGE));
  logger_->log(logJEXInit, 1, L"dropped");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  // A failed expansion leaves the bare name, which goes to the root of the system drive;
  // nothing is made in the current directory, where the bare name itself would point.
  delete logger_;
  logger_ = nullptr;
  resetLoggerModuleForTesting();
  machine_.environment().set("ALLUSERSPROFILE", "");
  const fs::path previous = fs::current_path();
  fs::current_path(dir_);
  createLogger(logger_);
  fs::current_path(previous);
  EXPECT_EQ(logger_->getPath(), L"/JEXlog.txt");
  EXPECT_FALSE(fs::exists(dir_ / "JEXlog.txt"));
}

// Holds the lock named after the log file while a line is composed, and checks that another
// thread cannot take it then; the line is then abandoned.
class LockProbingLogger : public BasicLogger {
 public:
  LockProbingLogger(const std::wstring& path, std::wstring lockName) : BasicLogger(path, 25), lockName_(lockName) {}
  std::wstring getLinePrefix(const LoggerComponent&, int32_t, const wchar_t*) override {
    heldWhileComposing = !lockIsFree(lockName_);
    throw std::runtime_error("abandon the line");
  }
  static bool lockIsFree(const std::wstring& name) {
    return std::async(std::launch::async, [&] {
             Mutex other(false, name, true);
             bool acquired = other.acquire(1);
             if (acquired) other.release();
             return acquired;
           }).get();
  }
  bool heldWhileComposing = false;

 private:
  std::wstring lockName_;
};

TEST_F(LoggerTest, LockIsNamedAfterTheFileNameAndHeldWhileComposing) {
  struct Case {
    std::wstring path;
    const wchar_t* lockName;
    std::wstring placedAt;
  } cases[] = {
      {logPath().wstring(), L"TVLOG_JEXlog.txt", logPath().wstring()},
      {L"bare-name.txt", L"TVLOG_bare-name.txt", L"/bare-name.txt"},
  };
  for (const Case& c : cases) {
    LockProbingLogger probing(c.path, c.lockName);
    EXPECT_EQ(probing.getPath(), c.placedAt);
    probing.log(logJEXInit, LOG_MESSAGE, L"x");
    EXPECT_TRUE(probing.heldWhileComposing);
    EXPECT_TRUE(LockProbingLogger::lockIsFree(c.lockName)) << "released after a failed line";
  }
  EXPECT_FALSE(fs::exists("/bare-name.txt"));
}

TEST_F(LoggerTest, InstanceRegistration) {
  try {
    BasicLogger::getInstance();
    FAIL() << "no instance yet";
  } catch (const Win32Exception& e) {
    EXPECT_EQ(e.getMessage(), L"BasicLogger::getInstance()");
    EXPECT_EQ(e.getCode(), 1);
    EXPECT_EQ(e.getFile(), L"");
    EXPECT_EQ(e.getLine(), 0);
  }
  bool built = false;
  logMessage(logJEXInit, [&] {
    built = true;
    return std::wstring();
  });
  EXPECT_FALSE(built);
  EXPECT_THROW(traceName(logJEXInit, [] { return L"X::f(): "; }), Win32Exception);

  startWithLoggingOn();
  ASSERT_NE(logger_, nullptr);
  EXPECT_EQ(BasicLogger::getInstance(), logger_);
  EXPECT_EQ(traceName(logJEXInit, [] { return L"X::f(): "; }), L"X::f(): ");
  BasicLogger* second = nullptr;
  createLogger(second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(BasicLogger::getInstance(), logger_);
}

TEST_F(LoggerTest, LockThatCannotBeMadeDisablesLogging) {
  // The lock file cannot be made in a directory that does not exist.
  platform::NamedMutex::setLockDirectory((dir_ / "no-such-directory").wstring());
  ConfiguredLogger unlocked(logPath().wstring(), 25);
  unlocked.values = {{L"startLog", -1}};
  EXPECT_FALSE(unlocked.isEnabled(logJEXInit, LOG_MESSAGE));
  EXPECT_FALSE(unlocked.isEnabled(logJEXInit, 1));
  unlocked.log(logJEXInit, 1, L"never written");
  EXPECT_FALSE(fs::exists(logPath()));
  // The flag belongs to the module: a later instance does not write either.
  platform::NamedMutex::setLockDirectory(dir_.wstring());
  BasicLogger other(logPath().wstring(), 25);
  EXPECT_FALSE(other.isEnabled(logJEXInit, 1));
}

// A process that takes the log's lock and keeps it until it is killed, as any user's process
// may do with the machine-wide lock.
pid_t holdTheLogLockInAnotherProcess() {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    auto lock = platform::NamedMutex::open(L"TVLOG_JEXlog.txt", true);
    char held = lock && lock->wait(platform::NamedMutex::kInfinite) == platform::NamedMutex::WaitResult::Acquired;
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char held = 0;
  if (child < 0 || read(ready[0], &held, 1) != 1 || !held) child = -1;
  close(ready[0]);
  close(ready[1]);
  return child;
}

void killProcess(pid_t process) {
  ::kill(process, SIGKILL);
  waitpid(process, nullptr, 0);
}

TEST_F(LoggerTest, ALockKeptByAnotherProcessCostsABoundedWaitAndOnlyItsLine) {
  // The holder is another process, so the waits are real time, even under the fake clock.
  constexpr uint32_t kFull = 300;
  constexpr uint32_t kAfterTimeOut = 30;
  startWithLoggingOn();
  setLogLockWaitsForTesting(kFull, kAfterTimeOut);
  logMessage(logJEXInit, [] { return std::wstring(L"before"); });
  // The real time a line waited, in milliseconds.
  auto waitedFor = [](const wchar_t* text) {
    const auto start = std::chrono::steady_clock::now();
    logMessage(logJEXInit, [&] { return std::wstring(text); });
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  // A wait that is cut short is a fault (a millisecond lost to the tick count's rounding
  // aside); one that takes a little longer is the machine's load.
  auto waitedAbout = [](int64_t waited, uint32_t bound) { return waited + 1 >= bound && waited < bound + 2000; };

  pid_t holder = holdTheLogLockInAnotherProcess();
  ASSERT_GT(holder, 0);
  EXPECT_PRED2(waitedAbout, waitedFor(L"dropped after the full wait"), kFull);
  EXPECT_PRED2(waitedAbout, waitedFor(L"dropped after a short wait"), kAfterTimeOut);
  killProcess(holder);
  EXPECT_LT(waitedFor(L"written"), kAfterTimeOut);

  // A line that got the lock gives the next time-out its full wait again.
  holder = holdTheLogLockInAnotherProcess();
  ASSERT_GT(holder, 0);
  EXPECT_PRED2(waitedAbout, waitedFor(L"dropped after the full wait again"), kFull);
  killProcess(holder);
  EXPECT_LT(waitedFor(L"after"), kAfterTimeOut);
  EXPECT_EQ(logTexts(), (std::vector<std::string>{"before", "written", "after"}));
}

// Lines long enough that a torn write would show.
std::string lineText(int writer, int line) {
  return "writer " + std::to_string(writer) + " line " + std::to_string(line) + " " + std::string(200, 'a' + writer % 26);
}

void checkEveryLineOnceAndWhole(const std::vector<std::string>& texts, int writers, int lines) {
  std::set<std::string> expected;
  for (int w = 0; w < writers; ++w) {
    for (int l = 0; l < lines; ++l) expected.insert(lineText(w, l));
  }
  std::multiset<std::string> seen(texts.begin(), texts.end());
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), seen.begin(), seen.end()));
}

TEST_F(LoggerTest, LinesFromThreadsNeverInterleaveNorGetLost) {
  startWithLoggingOn();
  constexpr int kThreads = 8;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int l = 0; l < kLines; ++l) {
        logMessage(logUpdater, [&] { return toWideAscii(lineText(t, l)); });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  checkEveryLineOnceAndWhole(logTexts(), kThreads, kLines);
}

TEST_F(LoggerTest, LinesFromProcessesNeverInterleaveNorGetLost) {
  // In real time: the writers wait for each other's holds, and such a wait is timed by the
  // process's clock, on which a fake clock's pauses would pass at once.
  platform::ScopedClock realTime(platform::realClock());
  std::ofstream(logPath()).close();
  constexpr int kProcesses = 4;
  constexpr int kLines = 250;
  // Each writer process makes its own logger on the shared file, as separate programs do.
  auto write = [this](int writer) {
    BasicLogger own(logPath().wstring(), 25);
    for (int l = 0; l < kLines; ++l) own.log(logJEXInit, LOG_MESSAGE, toWideAscii(lineText(writer, l)));
  };
  std::vector<pid_t> children;
  for (int p = 1; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      write(p);
      _exit(0);
    }
    children.push_back(child);
  }
  write(0);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  checkEveryLineOnceAndWhole(logTexts(), kProcesses, kLines);
}

}  // namespace
