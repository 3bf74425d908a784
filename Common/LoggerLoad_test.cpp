// Load on the shared log file: several processes, each with its own logger and several
// threads, append at once, as the program, its libraries and other programs do.
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "platform/NamedMutex.h"
#include "testing/PrivateMachine.h"

namespace {

constexpr int kProcesses = 4;
constexpr int kThreads = 8;
constexpr int kLinesPerThread = 10000;

// "2024/05/17-14:03:09.123 ": the time stamp and its space.
constexpr char kTimeStampPattern[] = "dddd/dd/dd-dd:dd:dd.ddd ";
constexpr size_t kTimeStampWidth = sizeof kTimeStampPattern - 1;

// The message of one line: who wrote it, its place in the writer's sequence, and a filler
// that makes the line long and differs per writer, so a torn or mixed line cannot pass.
std::string message(int process, int thread, int sequence) {
  char head[64];
  std::snprintf(head, sizeof head, "load p=%d t=%d seq=%05d ", process, thread, sequence);
  return head + std::string(96, static_cast<char>('A' + process * kThreads + thread));
}

// The component column: the name padded to 25 characters, then a space.
std::string nameColumn(const std::string& name) { return name + std::string(25 - name.size(), ' ') + ' '; }

bool hasTimeStamp(const std::string& line) {
  if (line.size() < kTimeStampWidth) return false;
  for (size_t i = 0; i < kTimeStampWidth; ++i) {
    const char expected = kTimeStampPattern[i];
    const bool ok = expected == 'd' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == expected;
    if (!ok) return false;
  }
  return true;
}

// Reads "load p=P t=T seq=S " right after the header; nullopt when the line does not have it.
struct Writer {
  int process;
  int thread;
  int sequence;
};
std::optional<Writer> parseWriter(const std::string& text) {
  Writer writer{};
  int consumed = 0;
  if (std::sscanf(text.c_str(), "load p=%d t=%d seq=%d %n", &writer.process, &writer.thread, &writer.sequence,
                  &consumed) != 3 ||
      consumed == 0) {
    return std::nullopt;
  }
  if (writer.process < 0 || writer.process >= kProcesses || writer.thread < 0 || writer.thread >= kThreads) {
    return std::nullopt;
  }
  return writer;
}

// One writer process: its own logger on the shared file, kThreads threads of kLinesPerThread
// lines each, through the call-site helper every module uses.
[[noreturn]] void runWriterProcess(int process) {
  resetLoggerModuleForTesting();
  BasicLogger* logger = nullptr;
  createLogger(logger);
  if (logger == nullptr) _exit(2);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([process, t] {
      for (int s = 0; s < kLinesPerThread; ++s) {
        logMessage(logNonGuiMode, [&] {
          const std::string text = message(process, t, s);
          return std::wstring(text.begin(), text.end());
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  delete logger;
  _exit(0);
}

class LoggerLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::NamedMutex::setLockDirectory(machine_.profile().wstring());
    machine_.enableLogging();
  }

  void TearDown() override { platform::NamedMutex::setLockDirectory(L""); }

  std::string logBytes() const { return jex_testing::readFile(machine_.logFile()); }

  jex_testing::PrivateMachine machine_;
};

TEST_F(LoggerLoadTest, EveryLineOfEveryThreadOfEveryProcessArrivesWholeAndInOrder) {
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) runWriterProcess(p);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer process status " << status;
  }

  const std::string bytes = logBytes();
  const std::string column = nameColumn("nonGuiMode");
  // The next sequence number expected from each writer: a line lost, repeated or out of
  // order shows as a mismatch.
  std::vector<int> next(kProcesses * kThreads, 0);
  size_t lines = 0;
  size_t bad = 0;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    ++lines;
    const std::string line = bytes.substr(start, end - start);
    const std::string text = line.size() >= kTimeStampWidth + column.size()
                                 ? line.substr(kTimeStampWidth + column.size())
                                 : std::string();
    const std::optional<Writer> writer = parseWriter(text);
    bool whole = hasTimeStamp(line) && line.compare(kTimeStampWidth, column.size(), column) == 0 && writer &&
                 text == message(writer->process, writer->thread, writer->sequence);
    if (whole) {
      int& expected = next[writer->process * kThreads + writer->thread];
      whole = writer->sequence == expected;
      expected = writer->sequence + 1;  // one report per gap, not one per later line
    }
    if (!whole && ++bad <= 5) ADD_FAILURE() << "line " << lines << " is not whole or out of order: " << line;
  }
  EXPECT_EQ(start, bytes.size()) << "the file ends inside a line";
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(lines, static_cast<size_t>(kProcesses * kThreads * kLinesPerThread));
  for (int w = 0; w < kProcesses * kThreads; ++w) {
    EXPECT_EQ(next[w], kLinesPerThread) << "writer p=" << w / kThreads << " t=" << w % kThreads;
  }
}

}  // namespace
