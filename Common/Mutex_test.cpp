#include "Common/Mutex.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Common/InterProcessLock.h"
#include "Common/testing/Win32ExceptionCheck.h"
#include "platform/NamedMutex.h"
#include "testing/TempDirectory.h"

namespace {

namespace fs = std::filesystem;

// A hold taken by another thread of this process, given up again before it returns.
bool acquireOnOtherThread(Mutex& mutex, uint32_t milliseconds) {
  bool acquired = false;
  std::thread([&] {
    acquired = mutex.acquire(milliseconds);
    if (acquired) mutex.release();
  }).join();
  return acquired;
}

// One byte through a pipe, to step a forked child and its parent in turn.
struct Signal {
  int ends[2] = {-1, -1};
  Signal() { EXPECT_EQ(pipe(ends), 0); }
  ~Signal() {
    close(ends[0]);
    close(ends[1]);
  }
  bool send() {
    char byte = 1;
    return write(ends[1], &byte, 1) == 1;
  }
  bool receive() {
    char byte = 0;
    return read(ends[0], &byte, 1) == 1;
  }
};

int exitStatus(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Lock files go to a private directory for each test.
class MutexTest : public testing::Test {
 protected:
  void SetUp() override { platform::NamedMutex::setLockDirectory(directory_.path().wstring()); }
  void TearDown() override { platform::NamedMutex::setLockDirectory(L""); }

  static fs::path lockFile(const std::wstring& name) { return platform::NamedMutex::lockFilePath(name); }

  jex_testing::TempDirectory directory_;
};

TEST_F(MutexTest, RecursiveAndOneReleaseGivesUpEveryHold) {
  Mutex mutex(false, L"recursive", true);
  ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  ASSERT_TRUE(mutex.acquire(1000));
  EXPECT_FALSE(acquireOnOtherThread(mutex, 1));
  mutex.release();
  EXPECT_TRUE(acquireOnOtherThread(mutex, 1));
  mutex.release();  // nothing left to give up
  EXPECT_EQ(mutex.getName(), L"recursive");
}

TEST_F(MutexTest, AcquireZeroIsFalseAndTakesNoHold) {
  Mutex mutex(false, L"zero", true);
  EXPECT_FALSE(mutex.acquire(0));
  EXPECT_TRUE(acquireOnOtherThread(mutex, 1));
  ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  EXPECT_FALSE(mutex.acquire(0));  // even for the owner
  mutex.release();
  EXPECT_TRUE(acquireOnOtherThread(mutex, 1));
}

TEST_F(MutexTest, ReleaseByAThreadThatIsNotTheOwnerDoesNothing) {
  Mutex mutex(false, L"owner", true);
  std::thread([&] { mutex.release(); }).join();  // never acquired by anyone

  ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  std::thread([&] { mutex.release(); }).join();
  EXPECT_FALSE(acquireOnOtherThread(mutex, 1));
  mutex.release();

  // A former owner's release after another thread took the mutex leaves that thread's hold.
  std::promise<void> held, done;
  std::thread holder([&] {
    ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
    held.set_value();
    done.get_future().wait();
    mutex.release();
  });
  held.get_future().wait();
  mutex.release();
  EXPECT_FALSE(acquireOnOtherThread(mutex, 1));
  done.set_value();
  holder.join();
  EXPECT_TRUE(acquireOnOtherThread(mutex, 1));
}

TEST_F(MutexTest, TimedAcquireTimesOutWhileAnotherThreadHolds) {
  Mutex mutex(false, L"timed", true);
  std::promise<void> held, done;
  std::thread holder([&] {
    ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
    held.set_value();
    done.get_future().wait();
    mutex.release();
  });
  held.get_future().wait();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(mutex.acquire(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  done.set_value();
  EXPECT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  mutex.release();
  holder.join();
}

TEST_F(MutexTest, TwoObjectsOnOneNameSerialiseTheThreadsOfAProcess) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 300;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      Mutex own(false, L"shared", true);
      for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(own.acquire(Mutex::INFINITE_WAIT));
        if (inside.fetch_add(1) != 0) overlapped = true;
        ++counter;
        inside.fetch_sub(1);
        own.release();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, kThreads * kRounds);
}

TEST_F(MutexTest, ExcludesOtherProcesses) {
  Mutex mutex(false, L"processes", true);
  ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  ASSERT_TRUE(mutex.acquire(Mutex::INFINITE_WAIT));
  Signal ready, go;
  pid_t child = fork();
  if (child == 0) {
    Mutex own(false, L"processes", true);
    if (own.acquire(20)) _exit(1);
    if (!ready.send() || !go.receive()) _exit(2);
    if (!own.acquire(Mutex::INFINITE_WAIT)) _exit(3);
    _exit(0);
  }
  ASSERT_TRUE(ready.receive());
  mutex.release();  // both holds
  ASSERT_TRUE(go.send());
  EXPECT_EQ(exitStatus(child), 0);
}

TEST_F(MutexTest, AHolderThatDiesHandsTheMutexToTheNextWaiter) {
  Signal ready;
  pid_t child = fork();
  if (child == 0) {
    Mutex own(false, L"dies", true);
    if (!own.acquire(Mutex::INFINITE_WAIT) || !ready.send()) _exit(1);
    pause();
    _exit(0);
  }
  ASSERT_TRUE(ready.receive());
  Mutex mutex(false, L"dies", true);
  EXPECT_FALSE(mutex.acquire(10));
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    acquired = mutex.acquire(Mutex::INFINITE_WAIT);
    mutex.release();
  });
  kill(child, SIGKILL);
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(exitStatus(child), 128 + SIGKILL);
}

TEST_F(MutexTest, EveryoneAccessIgnoresTheUmask) {
  mode_t previous = umask(077);
  Mutex everyone(false, L"everyone", true);
  Mutex creatorOnly(false, L"creator", false);
  umask(previous);
  EXPECT_EQ(fs::status(lockFile(L"everyone")).permissions(), fs::perms(0666));
  EXPECT_EQ(fs::status(lockFile(L"creator")).permissions(), fs::perms(0600));
}

TEST_F(MutexTest, CreationNeverGoesThroughALinkPlantedAtTheLockFile) {
  const fs::path victim = directory_ / "victim";
  std::ofstream(victim) << "keep";
  fs::permissions(victim, fs::perms(0600));
  fs::create_symlink(victim, lockFile(L"planted"));
  expectWin32Exception([] { Mutex mutex(false, L"planted", true); }, L"Mutex::createMutex() CreateMutex failed",
                       ELOOP, L".\\Common\\Mutex", 120);
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::file_size(victim), 4u);
}

TEST_F(MutexTest, AFailedWaitThrows) {
  Mutex mutex(false, L"gone", true);
  fs::remove_all(directory_.path());  // the lock file cannot be made again
  expectWin32Exception([&] { mutex.acquire(Mutex::INFINITE_WAIT); }, L"Mutex::acquire() WaitForSingleObject failed",
                       ENOENT, L".\\Common\\Mutex", 103);
}

TEST_F(MutexTest, InitialOwnershipCountsOnlyWhenObtained) {
  Mutex first(true, L"initial", true);
  EXPECT_FALSE(acquireOnOtherThread(first, 1));

  std::promise<bool> second;
  std::thread([&] {
    Mutex own(true, L"initial", true);  // held by the main thread: not this one's
    own.release();
    second.set_value(own.acquire(1));
  }).join();
  EXPECT_FALSE(second.get_future().get());

  first.release();
  EXPECT_TRUE(acquireOnOtherThread(first, 1));
}

TEST_F(MutexTest, InterProcessLockHoldsForItsScope) {
  Mutex mutex(false, L"scoped", true);
  {
    InterProcessLock lock(&mutex);
    ASSERT_TRUE(mutex.acquire(1));  // a nested hold, given up with the scope too
    EXPECT_FALSE(acquireOnOtherThread(mutex, 1));
  }
  EXPECT_TRUE(acquireOnOtherThread(mutex, 1));
}

TEST_F(MutexTest, InterProcessLockRefusesAMutexWithoutAName) {
  Mutex unnamed(false, L"", false);
  expectWin32Exception([&] { InterProcessLock lock(&unnamed); }, L"InterProcessLock has no name", 0,
                       L".\\Common\\InterProcessLock", 16);
  EXPECT_TRUE(acquireOnOtherThread(unnamed, 1));
}

}  // namespace
