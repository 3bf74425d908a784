// Staging as runs meet it: runs side by side in one temporary directory, a run killed in the
// middle of its update, a temporary directory too small for the package, a relative TEMP and a
// TEMP on which no program may run. The program is the fault cases' (the real libraries and a
// package of short timers, packed by jex-pack) against simulated printers.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "JEXComm/testing/SimulatorProcess.h"
#include "platform/ExecutableResources.h"
#include "program/testing/TestEnvironment.h"
#include "tests/e2e/testing/ProgramRun.h"

namespace {

using jexcomm::testing::SimulatorProcess;

namespace fs = std::filesystem;
using e2e::describe;
using e2e::Environment;
using e2e::ProgramRun;
using testing_env::readFile;

// Longer than this is a hang: the run is killed.
constexpr double kHangSeconds = 60;
constexpr const char* kResetCommand = "A5000550E0820401";

// A tmpfs mounted in this process's own mount namespace, so that it goes with the process
// whatever happens to the test; the programs the test starts see it. Needs root.
class ScratchMount {
 public:
  ScratchMount(const fs::path& at, unsigned long flags, const std::string& options) : at_(at) {
    fs::create_directories(at);
    static const bool ownNamespace =
        unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    mounted_ = ownNamespace && mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) == 0;
  }
  ~ScratchMount() {
    if (mounted_) umount2(at_.c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool ok() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

class Staging : public ::testing::Test {
 protected:
  // The program with `arguments`, with its output kept in `scratch` (one per concurrent run).
  ProgramRun jex(const std::vector<std::string>& arguments, const std::string& scratch, Environment changes = {},
                 const fs::path& program = FAULT_PROGRAM) {
    changes.emplace("JEXCOMM_DEVICES", "");
    changes.emplace("JEXCOMM_SCAN", std::nullopt);
    const fs::path dir = env_.root() / scratch;
    fs::create_directories(dir);
    return e2e::runProgram(program, arguments, changes, env_.root(), kHangSeconds, dir);
  }
  ProgramRun update(const std::string& endpoint, const std::string& scratch, Environment changes = {}) {
    return jex({"-m", "2", "-e", "1", "-d", endpoint}, scratch, std::move(changes));
  }
  ProgramRun listing(const std::string& endpoint, const std::string& scratch, Environment changes = {}) {
    return jex({"-m", "2", "-l", "1", "-d", endpoint}, scratch, std::move(changes));
  }
  static bool listed(const ProgramRun& run, const std::string& endpoint) {
    return run.output.find("  " + endpoint + "  " + endpoint + "  M612_V061511_00  M612_V082511_00  yes\n") !=
           std::string::npos;
  }

  std::string stateFile(const std::string& name) const { return (env_.root() / name).string(); }
  // Waits (a bounded while) until the printer's state file holds `text`.
  bool waitForState(const std::string& name, const std::string& text) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (readFile(stateFile(name)).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::vector<std::string> stagingDirectories(const fs::path& temp) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp)) {
      if (entry.path().filename().string().starts_with("JEX_")) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_env::TestEnvironment env_;
};

// A run that has reset its printer into the loader and not yet sent the firmware, and a
// listing run started then: both succeed, the update with its own staged firmware.
TEST_F(Staging, ASecondRunLeavesARunningUpdateItsFiles) {
  auto updated = SimulatorProcess::startQuick("127.0.0.2:0", {"--state-file", stateFile("updated.json")});
  auto listed = SimulatorProcess::startQuick("127.0.0.3:0");
  ASSERT_TRUE(updated && listed);
  ProgramRun first;
  std::thread firstRun([&] { first = update(updated->endpoint(), "first"); });
  const bool reset = waitForState("updated.json", "\"restarts\": 1");
  const std::vector<std::string> before = stagingDirectories(env_.temp());
  const ProgramRun second = listing(listed->endpoint(), "second");
  const std::vector<std::string> after = stagingDirectories(env_.temp());
  firstRun.join();

  ASSERT_TRUE(reset) << describe(first);
  EXPECT_EQ(second.exitCode, 0) << describe(second);
  EXPECT_TRUE(Staging::listed(second, listed->endpoint())) << describe(second);
  EXPECT_EQ(first.exitCode, 0) << describe(first);
  EXPECT_NE(first.output.find("  Updated in "), std::string::npos) << describe(first);
  EXPECT_NE(readFile(stateFile("updated.json")).find("\"aio\": \"M612_V082511_00\""), std::string::npos);
  // The first run's directory outlived the second run's purge.
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(after.size(), 2u);
  EXPECT_NE(std::find(after.begin(), after.end(), before[0]), after.end());
}

TEST_F(Staging, TenRunsStartedTogetherAllSucceed) {
  constexpr int kRuns = 10;
  auto first = SimulatorProcess::startQuick("127.0.0.2:0");
  auto second = SimulatorProcess::startQuick("127.0.0.3:0");
  ASSERT_TRUE(first && second);
  std::vector<ProgramRun> runs(kRuns);
  // Every endpoint is in place before the first thread reads one: a vector that grew while
  // threads read it would move its strings under them.
  std::vector<std::string> endpoints;
  for (int i = 0; i < kRuns; ++i) endpoints.push_back((i % 2 == 0 ? first : second)->endpoint());
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] { runs[i] = listing(endpoints[i], "run" + std::to_string(i)); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(runs[i].exitCode, 0) << "run " << i << ": " << describe(runs[i]);
    EXPECT_TRUE(listed(runs[i], endpoints[i])) << "run " << i << ": " << describe(runs[i]);
  }
}

TEST_F(Staging, AKilledRunsDirectoryGoesWithTheNextRun) {
  // A printer that never comes back from its reset keeps the run waiting for it.
  auto stuck = SimulatorProcess::startQuick("127.0.0.2:0", {"--fault", "never-restart", "--state-file", stateFile("stuck.json")});
  auto listed = SimulatorProcess::startQuick("127.0.0.3:0");
  ASSERT_TRUE(stuck && listed);
  const fs::path pidFile = env_.root() / "killed.pid";
  ProgramRun killed;
  std::thread killedRun([&] {
    killed = jex({"-c", "echo $$ > '" + pidFile.string() + "'; exec \"$0\" \"$@\"", FAULT_PROGRAM, "-m", "2", "-e", "1",
                  "-d", stuck->endpoint()},
                 "killed", {}, "/bin/sh");
  });
  const bool reset = waitForState("stuck.json", kResetCommand);
  const std::vector<std::string> staged = stagingDirectories(env_.temp());
  if (reset) kill(std::stoi(readFile(pidFile)), SIGKILL);
  killedRun.join();
  ASSERT_TRUE(reset) << describe(killed);
  EXPECT_EQ(killed.signal, SIGKILL) << describe(killed);
  ASSERT_EQ(staged.size(), 1u);
  ASSERT_TRUE(fs::exists(env_.temp() / staged[0] / "Package" / "flash.fls"));
  // The next run may take the same name in the same second: what tells the directories apart.
  const fs::path mark = env_.temp() / staged[0] / "killed-run";
  std::ofstream(mark) << "staged by the killed run";

  const ProgramRun next = listing(listed->endpoint(), "next");
  EXPECT_EQ(next.exitCode, 0) << describe(next);
  EXPECT_EQ(stagingDirectories(env_.temp()).size(), 1u);
  EXPECT_FALSE(fs::exists(mark));
}

// The temporary directory has room for the common package and for the package's self-extractor
// and its first files, but not for the whole firmware: the self-extractor fails, the run ends,
// and no printer hears of it.
TEST_F(Staging, ATemporaryDirectoryTooSmallForThePackageEndsTheRunBeforeAnyPrinterIsTouched) {
  constexpr uint64_t kPage = 4096;
  auto pages = [&](uint64_t bytes) { return (bytes + kPage - 1) / kPage * kPage; };
  auto filesBelow = [&](const fs::path& dir, const std::string& except) {
    uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename() != except) total += pages(entry.file_size());
    }
    return total;
  };
  // What a run stages, measured on a temporary directory with room for it.
  auto listed = SimulatorProcess::startQuick("127.0.0.3:0");
  ASSERT_TRUE(listed);
  const ProgramRun measured = listing(listed->endpoint(), "measured");
  ASSERT_EQ(measured.exitCode, 0) << describe(measured);
  const std::vector<std::string> staged = stagingDirectories(env_.temp());
  ASSERT_EQ(staged.size(), 1u);
  const fs::path root = env_.temp() / staged[0];
  auto program = platform::ExecutableResources::open(fs::path(FAULT_PROGRAM).wstring());
  ASSERT_TRUE(program && program->find(401) && program->find(402));
  const uint64_t common = filesBelow(root / "Common", "");
  const uint64_t firmware = pages(fs::file_size(root / "Package" / "flash.fls"));
  const uint64_t size = common + pages(program->find(401)->size) + filesBelow(root / "Package", "flash.fls") + firmware / 2;
  ASSERT_LE(pages(program->find(402)->size) + common, size) << "the common package must fit";

  const fs::path small = env_.root() / "small";
  ScratchMount mount(small, 0, "size=" + std::to_string(size) + ",mode=0700");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  auto victim = SimulatorProcess::startQuick("127.0.0.2:0", {"--state-file", stateFile("victim.json")});
  ASSERT_TRUE(victim);
  env_.enableLogging();
  const ProgramRun run = update(victim->endpoint(), "small-run", {{"TEMP", small.string()}});

  EXPECT_EQ(run.exitCode, 4) << describe(run);
  EXPECT_NE(run.errors.find("sfx: cannot write 'flash.fls'"), std::string::npos) << describe(run);
  EXPECT_NE(run.errors.find("package.exe failed (exit code 1); nothing of its package is used"), std::string::npos)
      << describe(run);
  for (const char* line : {"RsrcMgr::runSfx: Error: SFX process failed: exit code 1",
                           "RsrcMgr::initialize: Error in executing 'Package' SFX package."}) {
    EXPECT_TRUE(env_.logContains(line)) << line;
  }
  const std::vector<std::string> failed = stagingDirectories(small);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_FALSE(fs::exists(small / failed[0] / "Package"));
  const std::string state = readFile(stateFile("victim.json"));
  EXPECT_EQ(state.find(kResetCommand), std::string::npos) << state;
  EXPECT_EQ(state.find("flash.fls"), std::string::npos) << state;
  EXPECT_NE(state.find("\"aio\": \"M612_V061511_00\""), std::string::npos) << state;
}

TEST_F(Staging, ARelativeTemporaryDirectory) {
  auto listed = SimulatorProcess::startQuick("127.0.0.3:0");
  ASSERT_TRUE(listed);
  // Runs in env_.root(), where "temp" is the test's temporary directory.
  const ProgramRun run = listing(listed->endpoint(), "relative", {{"TEMP", "temp"}});
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  EXPECT_TRUE(Staging::listed(run, listed->endpoint())) << describe(run);
  const std::vector<std::string> staged = stagingDirectories(env_.temp());
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_TRUE(fs::exists(env_.temp() / staged[0] / "Package" / "config.ini"));
}

TEST_F(Staging, ATemporaryDirectoryWhereNoProgramMayRunIsNamedOnTheConsole) {
  const fs::path noexec = env_.root() / "noexec";
  ScratchMount mount(noexec, MS_NOEXEC, "mode=0700");
  if (!mount.ok()) GTEST_SKIP() << "cannot mount a noexec file system here (needs root)";
  const ProgramRun run = listing("127.0.0.3", "noexec-run", {{"TEMP", noexec.string()}});
  EXPECT_EQ(run.exitCode, 4) << describe(run);
  const std::vector<std::string> staged = stagingDirectories(noexec);
  ASSERT_EQ(staged.size(), 1u);
  EXPECT_NE(run.errors.find("jex: cannot start the self-extractor " + (noexec / staged[0]).string() +
                            "/Common/common.exe: Permission denied (its file system is mounted noexec"),
            std::string::npos)
      << describe(run);
}

}  // namespace
