#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/SystemError.h"
#include "platform/testing/FakeClock.h"
#include "platform/Text.h"
#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using WaitResult = NamedMutex::WaitResult;

// Lock files go to a private directory for each test.
class NamedMutexTest : public testing::Test {
 protected:
  void SetUp() override { NamedMutex::setLockDirectory(fromUtf8(directory_.path().string())); }
  void TearDown() override { NamedMutex::setLockDirectory(L""); }

  static std::string lockFile(const std::wstring& name) { return toUtf8(NamedMutex::lockFilePath(name)); }

  static std::unique_ptr<NamedMutex> open(const std::wstring& name, bool everyone = false) {
    std::unique_ptr<NamedMutex> mutex = NamedMutex::open(name, everyone);
    EXPECT_NE(mutex, nullptr) << "errno " << lastError();
    return mutex;
  }

  static WaitResult waitOnOtherThread(NamedMutex& mutex, uint32_t milliseconds) {
    WaitResult result = WaitResult::Failed;
    std::thread([&] {
      result = mutex.wait(milliseconds);
      if (result == WaitResult::Acquired) mutex.release();
    }).join();
    return result;
  }

  // Runs `child` in a forked process; its return value is the exit status.
  template <class Child>
  static pid_t fork(Child&& child) {
    pid_t pid = ::fork();
    if (pid == 0) _exit(child());
    return pid;
  }

  static int exitStatus(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  jex_testing::TempDirectory directory_;
};

TEST_F(NamedMutexTest, LockFileNamesStayInTheDirectoryAndKeepNamesApart) {
  const std::wstring names[] = {L"TVLOG_JEXlog.txt", L"a/b",        L"a%2Fb",         L"a_b",
                                L"../escape",        L"..",         L"Global\\Mutex", L"caf\u00e9",
                                L"caf\u00c3\u00a9",  L"\U0001F512", std::wstring(300, L'x'),
                                std::wstring(300, L'x') + L"y"};
  std::set<std::string> files;
  for (const std::wstring& name : names) {
    fs::path file = lockFile(name);
    EXPECT_EQ(file.parent_path(), directory_.path()) << toUtf8(name);
    EXPECT_LE(file.filename().string().size(), 255u);
    files.insert(file.filename().string());
    EXPECT_NE(open(name), nullptr) << toUtf8(name);
  }
  EXPECT_EQ(files.size(), std::size(names));
  EXPECT_EQ(fs::path(lockFile(L"TVLOG_JEXlog.txt")).filename(), "jex-mutex-TVLOG_JEXlog.txt");
}

TEST_F(NamedMutexTest, LockFilePermissionsIgnoreTheUmaskOnlyForEveryone) {
  mode_t previous = umask(077);
  auto everyone = open(L"everyone", true);
  auto owner = open(L"owner", false);
  umask(previous);
  EXPECT_EQ(fs::status(lockFile(L"everyone")).permissions(), fs::perms(0666));
  EXPECT_EQ(fs::status(lockFile(L"owner")).permissions(), fs::perms(0600));
}

TEST_F(NamedMutexTest, RefusesWhatIsPlantedAtTheLockFileName) {
  const fs::path victim = directory_ / "victim";
  std::ofstream(victim) << "keep";
  fs::permissions(victim, fs::perms(0600));

  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    int error;
  };
  const Case cases[] = {
      {"symbolic link to a file", [&](const fs::path& at) { fs::create_symlink(victim, at); }, ELOOP},
      {"dangling symbolic link", [&](const fs::path& at) { fs::create_symlink(directory_ / "made", at); }, ELOOP},
      {"hard link to a file", [&](const fs::path& at) { fs::create_hard_link(victim, at); }, EMLINK},
      {"named pipe", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }, EINVAL},
      {"directory", [](const fs::path& at) { fs::create_directory(at); }, EISDIR},
  };
  for (const Case& c : cases) {
    const std::wstring name = fromUtf8(c.what);
    c.plant(lockFile(name));
    EXPECT_EQ(NamedMutex::open(name, true), nullptr) << c.what;
    EXPECT_EQ(lastError(), c.error) << c.what;
  }
  EXPECT_FALSE(fs::exists(directory_ / "made"));
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
  std::string content;
  std::ifstream(victim) >> content;
  EXPECT_EQ(content, "keep");
}

TEST_F(NamedMutexTest, RecursivePerThreadAcrossObjectsOfOneName) {
  auto first = open(L"recursive");
  auto second = open(L"recursive");
  ASSERT_EQ(first->wait(NamedMutex::kInfinite), WaitResult::Acquired);
  ASSERT_EQ(second->wait(0), WaitResult::Acquired);  // same thread, same name: one more hold
  EXPECT_EQ(waitOnOtherThread(*second, 0), WaitResult::Timeout);
  EXPECT_TRUE(first->release());
  EXPECT_EQ(waitOnOtherThread(*first, 0), WaitResult::Timeout);
  EXPECT_TRUE(second->release());
  EXPECT_EQ(waitOnOtherThread(*first, 0), WaitResult::Acquired);
  EXPECT_FALSE(first->release());
  EXPECT_EQ(lastError(), EPERM);
}

TEST_F(NamedMutexTest, ReleaseByAThreadThatHoldsNothingFails) {
  auto mutex = open(L"others");
  ASSERT_EQ(mutex->wait(0), WaitResult::Acquired);
  bool released = true;
  int error = 0;
  std::thread([&] {
    released = mutex->release();
    error = lastError();
  }).join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, EPERM);
  EXPECT_EQ(waitOnOtherThread(*mutex, 0), WaitResult::Timeout);
  EXPECT_TRUE(mutex->release());
}

TEST_F(NamedMutexTest, UnnamedMutexesArePrivateToTheirObject) {
  auto first = open(L"");
  auto second = open(L"");
  ASSERT_EQ(first->wait(0), WaitResult::Acquired);
  EXPECT_EQ(waitOnOtherThread(*first, 0), WaitResult::Timeout);
  EXPECT_EQ(waitOnOtherThread(*second, 0), WaitResult::Acquired);
  EXPECT_TRUE(first->release());
  EXPECT_TRUE(fs::is_empty(directory_.path()));
}

TEST_F(NamedMutexTest, AThreadThatEndsWhileHoldingGivesItsHoldsUp) {
  auto mutex = open(L"abandoned");
  std::thread([&] {
    ASSERT_EQ(mutex->wait(0), WaitResult::Acquired);
    ASSERT_EQ(mutex->wait(0), WaitResult::Acquired);
  }).join();
  EXPECT_EQ(mutex->wait(NamedMutex::kInfinite), WaitResult::Acquired);
  EXPECT_TRUE(mutex->release());
}

TEST_F(NamedMutexTest, AForkedChildDoesNotShareItsParentsHold) {
  auto mutex = open(L"forked");
  ASSERT_EQ(mutex->wait(0), WaitResult::Acquired);
  pid_t child = fork([&] {
    if (mutex->release()) return 1;                      // the parent's hold is not the child's
    if (mutex->wait(0) != WaitResult::Timeout) return 2;  // and the parent still holds
    return 0;
  });
  EXPECT_EQ(exitStatus(child), 0);
  EXPECT_TRUE(mutex->release());
}

TEST_F(NamedMutexTest, ALockFileRemovedWhileOpenIsOpenedAfresh) {
  auto mutex = open(L"removed");
  ASSERT_TRUE(fs::remove(lockFile(L"removed")));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork([&] {
    auto own = NamedMutex::open(L"removed", false);  // creates a new lock file
    if (!own || own->wait(0) != WaitResult::Acquired) return 1;
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) return 2;
    pause();
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(mutex->wait(20), WaitResult::Timeout);
  kill(child, SIGKILL);
  exitStatus(child);
  EXPECT_EQ(mutex->wait(NamedMutex::kInfinite), WaitResult::Acquired);
  EXPECT_TRUE(mutex->release());
  close(ready[0]);
  close(ready[1]);
}

// A bounded wait for a hold of another process polls through the process's clock: a minute
// of fake time passes in a moment, and exactly a minute.
// The holder lives in real time: a fake clock must neither shorten the wait (a line would be
// dropped while the holder never had a chance to let go) nor stretch it.
TEST_F(NamedMutexTest, ABoundedWaitForAnotherProcessTakesRealTimeEvenUnderAFakeClock) {
  auto mutex = open(L"timed");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork([&] {
    if (mutex->wait(NamedMutex::kInfinite) != WaitResult::Acquired) return 1;
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1) return 2;
    pause();
    return 0;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  FakeClock fake(5000);
  {
    ScopedClock scoped(fake);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mutex->wait(200), WaitResult::Timeout);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(199));  // the tick count rounds down
    EXPECT_LT(waited, std::chrono::seconds(5));
  }
  EXPECT_EQ(fake.tickCount(), 5000u);
  kill(child, SIGKILL);
  exitStatus(child);
  EXPECT_EQ(mutex->wait(0), WaitResult::Acquired);
  EXPECT_TRUE(mutex->release());
  close(ready[0]);
  close(ready[1]);
}

// A static object's destructor that takes the lock runs after the main thread's own
// bookkeeping has ended; it must work without touching that freed bookkeeping.
TEST_F(NamedMutexTest, ALockTakenFromAStaticDestructorAtExitIsSafe) {
  pid_t child = ::fork();
  if (child == 0) {
    struct TakesTheLockAtExit {
      ~TakesTheLockAtExit() {
        auto mutex = NamedMutex::open(L"jex-test-exit", true);
        if (!mutex || mutex->wait(NamedMutex::kInfinite) != NamedMutex::WaitResult::Acquired ||
            !mutex->release())
          _exit(3);
      }
    };
    static TakesTheLockAtExit atExit;
    auto mutex = NamedMutex::open(L"jex-test-exit", true);
    if (!mutex || mutex->wait(NamedMutex::kInfinite) != NamedMutex::WaitResult::Acquired) _exit(2);
    mutex->release();
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace platform
