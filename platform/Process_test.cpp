#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/SystemError.h"
#include "testing/TempDirectory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using jex_testing::readFile;

class ProcessTest : public ::testing::Test {
 protected:
  fs::path script(const std::string& name, const std::string& body) {
    fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  jex_testing::TempDirectory dir_;
};

TEST_F(ProcessTest, RunsInTheWorkingDirectoryWithoutArgumentsAndReportsItsExitCode) {
  fs::path work = dir_ / "work dir";
  fs::create_directory(work);
  fs::path program = script("child", "pwd > out.txt; echo $# >> out.txt; exit 3");
  auto process = Process::spawn(program.wstring(), work.wstring() + L"/");
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->wait(Process::kInfinite), Process::WaitResult::Exited);
  EXPECT_EQ(process->exitCode(), 3);
  EXPECT_EQ(process->exitSignal(), 0);
  EXPECT_EQ(readFile(work / "out.txt"), work.string() + "\n0\n");
  EXPECT_EQ(process->close(), 0);
}

TEST_F(ProcessTest, ReportsTheSignalThatEndedTheChild) {
  auto process = Process::spawn(script("child", "kill -9 $$").wstring(), dir_.path().wstring());
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->wait(Process::kInfinite), Process::WaitResult::Exited);
  EXPECT_EQ(process->exitSignal(), SIGKILL);
  EXPECT_EQ(process->exitCode(), 128 + SIGKILL);
}

TEST_F(ProcessTest, PassesOnOnlyTheStandardDescriptors) {
  int leaked = open(dir_.path().c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 3);
  fs::path program = script("child", "ls /proc/$$/fd > fds.txt");
  auto process = Process::spawn(program.wstring(), dir_.path().wstring());
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->wait(Process::kInfinite), Process::WaitResult::Exited);
  close(leaked);
  std::istringstream fds(readFile(dir_ / "fds.txt"));
  for (int fd; fds >> fd;) EXPECT_NE(fd, leaked);
}

TEST_F(ProcessTest, TimeOutLeavesTheChildRunning) {
  fs::path program = script("child", "exec sleep 30");
  auto process = Process::spawn(program.wstring(), dir_.path().wstring());
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->wait(20), Process::WaitResult::Timeout);
  const int pid = process->id();
  process.reset();  // closing the handle does not stop it either
  EXPECT_EQ(kill(pid, 0), 0);
  kill(pid, SIGKILL);
}

TEST_F(ProcessTest, StartFailuresReportTheSystemError) {
  EXPECT_EQ(Process::spawn((dir_ / "missing").wstring(), dir_.path().wstring()), nullptr);
  EXPECT_EQ(lastError(), ENOENT);

  fs::path notExecutable = dir_ / "plain";
  std::ofstream(notExecutable) << "data";
  EXPECT_EQ(Process::spawn(notExecutable.wstring(), dir_.path().wstring()), nullptr);
  EXPECT_EQ(lastError(), EACCES);

  fs::path program = script("child", "exit 0");
  EXPECT_EQ(Process::spawn(program.wstring(), (dir_ / "no-such-dir").wstring()), nullptr);
  EXPECT_EQ(lastError(), ENOENT);
}

}  // namespace
}  // namespace platform
