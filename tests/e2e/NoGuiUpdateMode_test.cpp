// App mode 2 for real: the jex program (the runtime with both packages appended, as a vendor
// ships it) with the real updater, communication library and this library, against simulated
// printers on loopback. Each test has its own machine (registry, temporary and profile
// directories) and its own printers on free ports; devices are named as host:port. Time is real
// here (the printers are other processes), so the package's waits are short and the printers
// restart in half a second.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "JEXComm/testing/SimulatorProcess.h"
#include "platform/Registry.h"
#include "program/testing/TestEnvironment.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using jexcomm::testing::SimulatorProcess;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPackageVersion = "M612_V082511_00";

// The sample package's sequence (reset into the loader, wait for the restart, send the
// firmware), with waits that suit printers restarting in half a second.
constexpr const char* kConfig =
    "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\nVID=2C5E\nPIDs=0B36\n"
    "[Versions]\nFirmwareVersion1=M612_V082511_00\n"
    "[UpdateSequence]\n01Cmds=A5000550E0820401:A5000450E08200:0\n02Exec=POR_ALERT:0\n03Files=flash.fls:0\n"
    "[Verifications]\nExactModelMatch=true\nVerifyPIDVID=true\nCheckSpr=true\nSprList=\n"
    "[Timers]\nFlashTimeout=8\nBootTimeout=0\nRetryTimeout=0\nRetries=1\n";

bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7F;
  });
}

class EndToEnd : public ::testing::Test {
 protected:
  // One packed program for the whole suite.
  static void SetUpTestSuite() {
    suite_ = new testing_env::TestEnvironment();
    const fs::path package = suite_->root() / "package";
    const fs::path common = suite_->root() / "common";
    fs::create_directories(package);
    fs::create_directories(common);
    std::ofstream(package / "config.ini") << kConfig;
    ASSERT_TRUE(jexcomm::testing::makeFirmware({"--aio", kPackageVersion, "-o", (package / "flash.fls").string()}));
    fs::copy_file(UPDATER_SO, package / "Updater.so");
    fs::copy_file(JEXCOMM_SO, common / "JEXComm.so");
    fs::copy_file(NOGUI_SO, common / "NoGuiUpdateMode.so");
    program_ = suite_->packProgram(package, common);
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }

  // A printer on `address` (port chosen by the system), one release behind the package unless
  // the arguments say otherwise.
  std::unique_ptr<SimulatorProcess> printer(const std::string& address, std::vector<std::string> args = {}) {
    return SimulatorProcess::startQuick(address + ":0", std::move(args));
  }

  struct Result {
    int exitCode = -1;
    std::string output;
  };

  Result jex(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {}) {
    Result result;
    result.exitCode = env_.run(program_, arguments, environment, &result.output);
    // Written to a file here, never to a terminal.
    EXPECT_FALSE(hasControlCharacter(result.output)) << result.output;
    return result;
  }

  std::string installedVersion() const {
    platform::RegValue value;
    if (platform::Registry().queryValue(L"Software\\TalvernInkjet\\JEX", L"Talvern_Q300-R400_Series", value) != 0) return "";
    const std::wstring text = value.text().value_or(L"?");
    return std::string(text.begin(), text.end());
  }

  // What the program asked the printers, and the result: from "jex-printer-sim --state-file".
  std::string state(const std::string& name) const { return testing_env::readFile(env_.root() / name); }
  std::string stateFile(const std::string& name) const { return (env_.root() / name).string(); }

  static inline testing_env::TestEnvironment* suite_ = nullptr;
  static inline fs::path program_;
  testing_env::TestEnvironment env_;
};

TEST_F(EndToEnd, UpdatesTwoPrintersAndRecordsTheInstalledVersion) {
  auto first = printer("127.0.0.2", {"--state-file", stateFile("first.json")});
  auto second = printer("127.0.0.3", {"--state-file", stateFile("second.json")});
  ASSERT_TRUE(first && second);
  const Result run = jex({"-m", "2", "-e", "1", "-d", first->endpoint() + "," + second->endpoint()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(state("first.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
  EXPECT_THAT(state("second.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
  EXPECT_EQ(installedVersion(), kPackageVersion);
  EXPECT_THAT(run.output, HasSubstr("Device 1 of 2: " + first->endpoint() +
                                    " (firmware M612_V061511_00, package M612_V082511_00)\n"));
  EXPECT_THAT(run.output, HasSubstr("  Progress: 100% ("));
  EXPECT_THAT(run.output, HasSubstr("  " + second->endpoint() + "  M612_V061511_00  M612_V082511_00  Updated\n"));
  // Status lines are for skipped devices only.
  EXPECT_THAT(run.output, Not(HasSubstr("Device: ")));
}

TEST_F(EndToEnd, WithoutDeviceEntriesUpdatesEveryPrinterTheSearchFinds) {
  auto first = printer("127.0.0.2");
  auto second = printer("127.0.0.3");
  ASSERT_TRUE(first && second);
  const Result run = jex({"-m", "2"}, {{"JEXCOMM_DEVICES", first->endpoint() + "," + second->endpoint()}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device 2 of 2: M612@"));
  EXPECT_EQ(installedVersion(), kPackageVersion);

  const Result none = jex({"-m", "2"}, {{"JEXCOMM_DEVICES", ""}});
  EXPECT_EQ(none.exitCode, 9) << none.output;
  EXPECT_THAT(none.output, HasSubstr("No compatible device was found."));
}

TEST_F(EndToEnd, EntriesThatFindNoFittingPrinter) {
  auto gone = printer("127.0.0.2");
  ASSERT_TRUE(gone);
  const std::string nobody = gone->endpoint();
  gone->stop();
  auto foreign = printer("127.0.0.3", {"--pid", "0B37"});
  auto otherModel = printer("127.0.0.4", {"--model", "M700"});
  ASSERT_TRUE(foreign && otherModel);

  Result run = jex({"-m", "2", "-e", "1", "-d", nobody});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: " + nobody + ", Result: Failure, ErrorCode: ErrorIPNoPrinter\n"));

  run = jex({"-m", "2", "-e", "1", "-d", "NOPRINTER"});
  EXPECT_EQ(run.exitCode, 9) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: NOPRINTER, Result: Failure, ErrorCode: Miscellaneous Error\n"));

  run = jex({"-m", "2", "-e", "1", "-d", foreign->endpoint()});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: " + foreign->endpoint() + ", Result: Failure, ErrorCode: ErrorIPWrongPrinter\n"));

  // Its identifiers are the package's, its model is not.
  run = jex({"-m", "2", "-e", "1", "-d", otherModel->endpoint()});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: " + otherModel->endpoint() + ", Result: Failure, ErrorCode: ErrorIPWrongPrinter\n"));
  EXPECT_THAT(run.output, HasSubstr(otherModel->endpoint() + ": the printer at this address is not a model that this package fits.\n"));
  EXPECT_EQ(installedVersion(), "");
}

TEST_F(EndToEnd, UnforcedUpdatesSkipPrintersAlreadyAtThePackageVersion) {
  auto first = printer("127.0.0.2", {"--aio", kPackageVersion});
  auto second = printer("127.0.0.3", {"--aio", kPackageVersion});
  ASSERT_TRUE(first && second);
  Result run = jex({"-m", "2", "-e", "1", "-f", "2", "-d", first->endpoint()});
  EXPECT_EQ(run.exitCode, 7) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: " + first->endpoint() + ", Result: Failure, ErrorCode: DeviceAlreadyUpToDate\n"));

  run = jex({"-m", "2", "-e", "1", "-f", "2", "-d", first->endpoint() + "," + second->endpoint()});
  EXPECT_EQ(run.exitCode, 8) << run.output;
  EXPECT_EQ(installedVersion(), "");
}

TEST_F(EndToEnd, PrintersThatFailTheirUpdate) {
  env_.enableLogging();
  auto keepsOld = printer("127.0.0.2", {"--fault", "keep-old-version"});
  ASSERT_TRUE(keepsOld);
  Result run = jex({"-m", "2", "-d", keepsOld->endpoint()});
  EXPECT_EQ(run.exitCode, 4) << run.output;
  EXPECT_THAT(run.output, HasSubstr("  Failed: the update did not complete (after "));
  EXPECT_TRUE(env_.logContains("Unable to verify FW Version from the Device...Trying Again."));

  // Found and checked (13 requests), then switched off before its update asks whether it answers.
  auto stops = printer("127.0.0.3", {"--fault", "stop-after:14"});
  ASSERT_TRUE(stops);
  run = jex({"-m", "2", "-d", stops->endpoint()});
  EXPECT_EQ(run.exitCode, 11) << run.output;
  EXPECT_THAT(run.output, HasSubstr("  Not updated: the device did not answer; nothing was sent"));
  EXPECT_EQ(installedVersion(), "");
}

TEST_F(EndToEnd, ListsPrintersWithoutUpdatingThem) {
  auto first = printer("127.0.0.2", {"--state-file", stateFile("first.json")});
  ASSERT_TRUE(first);
  const Result run = jex({"-m", "2", "-l", "1", "-d", first->endpoint()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("  " + first->endpoint() + "  " + first->endpoint() +
                                    "  M612_V061511_00  M612_V082511_00  yes\n"));
  EXPECT_THAT(state("first.json"), HasSubstr("\"aio\": \"M612_V061511_00\""));
  EXPECT_EQ(installedVersion(), "");
}

// Runs the program with its output in a pipe and sends it Ctrl-C (SIGINT) each time the output
// so far holds the next of `interruptAfter`.
class InterruptedRun {
 public:
  InterruptedRun(const fs::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& interruptAfter) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Whatever this test inherited, the program starts with Ctrl-C at its default handling, as
    // from a terminal (a process that starts with it ignored keeps ignoring it).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &interrupt);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawned != 0) {
      ::close(pipeFds[0]);
      return;
    }
    size_t next = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{pipeFds[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<size_t>(n));
      if (next < interruptAfter.size() && output.find(interruptAfter[next]) != std::string::npos) {
        ::kill(pid, SIGINT);
        ++next;
      }
    }
    ::close(pipeFds[0]);
    if (std::chrono::steady_clock::now() >= deadline) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }

  std::string output;
  int status = -1;
};

TEST_F(EndToEnd, AFirstCtrlCFinishesThePrinterBeingUpdatedAndStopsBeforeTheNext) {
  auto first = printer("127.0.0.2", {"--state-file", stateFile("first.json"), "--flash-seconds", "1"});
  auto second = printer("127.0.0.3", {"--state-file", stateFile("second.json")});
  ASSERT_TRUE(first && second);
  const InterruptedRun run(program_, {"-m", "2", "-d", first->endpoint() + "," + second->endpoint()}, {"Device 1 of 2"});
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 4) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Interrupt: the run stops before the next device"));
  EXPECT_THAT(run.output, HasSubstr("Stopped after the interrupt: 1 device was not attempted.\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("Device 2 of 2")));
  EXPECT_FALSE(hasControlCharacter(run.output)) << run.output;
  EXPECT_THAT(state("first.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
  EXPECT_THAT(state("second.json"), HasSubstr("\"aio\": \"M612_V061511_00\""));
  // The printer that was finished is recorded.
  EXPECT_EQ(installedVersion(), kPackageVersion);
}

TEST_F(EndToEnd, ASecondCtrlCEndsTheRunAtOnce) {
  auto first = printer("127.0.0.2", {"--flash-seconds", "1"});
  ASSERT_TRUE(first);
  const InterruptedRun run(program_, {"-m", "2", "-d", first->endpoint()}, {"Device 1 of 1", "Interrupt: "});
  EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Second interrupt: stopping at once."));
  EXPECT_THAT(run.output, Not(HasSubstr("Summary:")));
}

}  // namespace
