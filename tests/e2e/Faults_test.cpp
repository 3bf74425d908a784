// The fault matrix: `jex -m 2 -e 1 -d PRINTER` (the runtime packed with the real updater,
// communication library and non-interactive mode, and the package in fault-package/) against a
// simulated printer that fails in one way, and the exit code it must end with, within a bound
// set by the package's timers, never by hanging.
//
// Where each fault bites, and how its result becomes the exit code (the entry's table maps
// the mode's results; the mode turns update result 0 into 0, 12 and 13 into themselves, and 9
// or anything else into 14; a device named on the command line that the search does not find
// at its address is result 24):
//
//   fault                          where it bites                     mode result  exit
//   silent                         search: nothing answers (status 2)      24        2
//   garbage-info, no-reply:info,   search: answers, but its version and    24        2
//     wrong-reply:info             so its model cannot be read (status 3)
//   no-id, no-reply:id,            search: identifiers unreadable,         24        2
//     wrong-reply:id               so not this package's (status 3)
//   stop-after:1                   search: answers its first probe, then   24        2
//                                  nothing (status 2)
//   stop-after:15                  found, then off before its update:      13       11
//                                  update result 13
//   busy, no-reply:status          update: status probe unanswered, 9      14        4
//   no-reply:reset,                update: the package's command gets      14        4
//     wrong-reply:reset            no reply or a wrong one, 9
//   never-restart, late-restart:7  update: no restart within FlashTimeout  14        4
//   drop-mid-file, keep-old-version, update: the version is never          14        4
//     stop-after:20, killed mid-file  confirmed, 9
//   revision mismatch (--spr R)    update: the SPR check refuses it, 12    12        6
//   wrong-reply:status             only an empty status reply means         0        0
//                                  busy: the update goes on and is confirmed
//
// The flash scan faults (no-reply/wrong-reply of flash-scan, prepare-a, prepare-b) need a
// package with a flash scan version, which this one leaves out on purpose: the version query
// polls such a printer 30 times a second apart, three times over, by design (90 s per query);
// the updater's own tests cover that under virtual time.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "JEXComm/testing/SimulatorProcess.h"
#include "program/testing/TestEnvironment.h"
#include "tests/e2e/testing/PowerCutRelay.h"
#include "tests/e2e/testing/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using e2e::describe;
using e2e::ProgramRun;
using jexcomm::testing::SimulatorProcess;

constexpr const char* kPackageVersion = "M612_V082511_00";
// The timers of fault-package/config.ini.
constexpr int kFlashTimeout = 5;
constexpr int kBootTimeout = 0;
constexpr int kRetryTimeout = 1;
constexpr int kRetries = 1;
// Waits other than restart waits sleep in 2-second turns: a wait of W > 0 seconds lasts W
// rounded up to an even number.
constexpr int waited(int seconds) { return seconds <= 0 ? 0 : 2 * ((seconds + 1) / 2); }
// Every run ends within the time allowed up to the last restart, the boot wait and the
// confirmation retries, plus a margin for starting, staging, the search and version queries.
constexpr int kMarginSeconds = 4;
constexpr int kBoundSeconds = kFlashTimeout + waited(kBootTimeout) + kRetries * waited(kRetryTimeout) + kMarginSeconds;
static_assert(kBoundSeconds == 11);
// Longer than this is a hang: the run is killed.
constexpr double kHangSeconds = 60;

struct FaultCase {
  const char* name;
  std::vector<std::string> printerArgs;
  int exitCode;
  std::string outputLine;  // "ENDPOINT" stands for the printer's address
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class Faults : public ::testing::Test {
 protected:
  ProgramRun update(const std::string& endpoint) {
    return e2e::runProgram(FAULT_PROGRAM, {"-m", "2", "-e", "1", "-d", endpoint},
                           {{"JEXCOMM_DEVICES", ""}, {"JEXCOMM_SCAN", std::nullopt}}, env_.root(), kHangSeconds,
                           env_.root());
  }

  static void expectEndedInTime(const ProgramRun& run) {
    EXPECT_FALSE(run.hung) << describe(run);
    EXPECT_LT(run.seconds, kBoundSeconds) << describe(run);
  }

  std::string stateFile(const std::string& name) const { return (env_.root() / name).string(); }

  testing_env::TestEnvironment env_;
};

class EachFault : public Faults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(EachFault, EndsWithItsExitCodeInTime) {
  const FaultCase& c = GetParam();
  auto failing = SimulatorProcess::startQuick("127.0.0.2:0", c.printerArgs);
  ASSERT_TRUE(failing);
  const ProgramRun run = update(failing->endpoint());
  EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
  expectEndedInTime(run);
  std::string line = c.outputLine;
  if (const size_t at = line.find("ENDPOINT"); at != std::string::npos) line.replace(at, 8, failing->endpoint());
  EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << describe(run);
}

const std::string kNotFound = "Device: ENDPOINT, Result: Failure, ErrorCode: ";
const std::string kFailed = "  Failed: the update did not complete (after ";

INSTANTIATE_TEST_SUITE_P(
    Matrix, EachFault,
    ::testing::Values(
        FaultCase{"silent", {"--fault", "silent"}, 2, kNotFound + "ErrorIPNoPrinter"},
        FaultCase{"garbageInfo", {"--fault", "garbage-info"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"noReplyInfo", {"--fault", "no-reply:info"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"wrongReplyInfo", {"--fault", "wrong-reply:info"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"noId", {"--fault", "no-id"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"noReplyId", {"--fault", "no-reply:id"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"wrongReplyId", {"--fault", "wrong-reply:id"}, 2, kNotFound + "ErrorIPWrongPrinter"},
        FaultCase{"offAfterFirstRequest", {"--fault", "stop-after:1"}, 2, kNotFound + "ErrorIPNoPrinter"},
        FaultCase{"offBeforeItsUpdate", {"--fault", "stop-after:15"}, 11,
                  "  Not updated: the device did not answer; nothing was sent"},
        FaultCase{"busy", {"--fault", "busy"}, 4, kFailed},
        FaultCase{"noReplyStatus", {"--fault", "no-reply:status"}, 4, kFailed},
        FaultCase{"noReplyReset", {"--fault", "no-reply:reset"}, 4, kFailed},
        FaultCase{"wrongReplyReset", {"--fault", "wrong-reply:reset"}, 4, kFailed},
        FaultCase{"noReplyToThePackagesCommand", {"--fault", "no-reply:A5000550E0820401"}, 4, kFailed},
        FaultCase{"neverRestart", {"--fault", "never-restart"}, 4, kFailed},
        FaultCase{"restartLongerThanFlashTimeout", {"--fault", "late-restart:7"}, 4, kFailed},
        FaultCase{"dropMidFile", {"--fault", "drop-mid-file"}, 4, kFailed},
        FaultCase{"keepOldVersion", {"--fault", "keep-old-version"}, 4, kFailed},
        FaultCase{"offDuringItsUpdate", {"--fault", "stop-after:20"}, 4, kFailed},
        FaultCase{"revisionMismatch", {"--spr", "R"}, 6,
                  "  Not updated: the device's revision does not accept this package; nothing was sent"},
        FaultCase{"wrongReplyStatus", {"--fault", "wrong-reply:status"}, 0, "  Updated in "}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(Faults, APrinterKilledInTheMiddleOfItsFirmwareFile) {
  auto victim = SimulatorProcess::startQuick("127.0.0.2:0", {"--state-file", stateFile("printer.json")});
  ASSERT_TRUE(victim);
  // Commands are a few dozen bytes; only the 1 MB firmware file carries this much.
  constexpr size_t kIntoTheFile = 256 * 1024;
  std::string error;
  auto relay = e2e::PowerCutRelay::start("127.0.0.3", victim->endpoint(), kIntoTheFile,
                                         [&] { kill(victim->pid(), SIGKILL); }, error);
  ASSERT_TRUE(relay) << error;
  const ProgramRun run = update(relay->endpoint());
  EXPECT_EQ(run.exitCode, 4) << describe(run);
  expectEndedInTime(run);
  EXPECT_NE(run.output.find(kFailed), std::string::npos) << describe(run);
  EXPECT_TRUE(relay->cutDone());
  EXPECT_LT(relay->bytesBeforeCut(), 1024u * 1024u);
  const int status = victim->stop();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// After writing its firmware the printer restarts, comes back, and restarts once more (it is
// switched off and on again, and comes back with the firmware it wrote): the confirmation waits
// it out.
TEST_F(Faults, APrinterThatRestartsTwiceAfterItsFirmwareIsConfirmed) {
  auto first = SimulatorProcess::startQuick("127.0.0.2:0", {"--state-file", stateFile("first.json")});
  ASSERT_TRUE(first);
  const std::string endpoint = first->endpoint();
  std::unique_ptr<SimulatorProcess> second;
  bool powerCycled = false;
  std::thread powerCycle([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      // The second restart of the update (into the loader, then after writing) is over.
      if (testing_env::readFile(stateFile("first.json")).find("\"restarts\": 2") != std::string::npos) {
        kill(first->pid(), SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        second = SimulatorProcess::startQuick(endpoint, {"--aio", kPackageVersion, "--state-file", stateFile("second.json")});
        powerCycled = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const ProgramRun run = update(endpoint);
  powerCycle.join();
  ASSERT_TRUE(powerCycled && second) << describe(run);
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  expectEndedInTime(run);
  EXPECT_NE(run.output.find("  Updated in "), std::string::npos) << describe(run);
  // The confirmation asked the printer that came back.
  EXPECT_NE(testing_env::readFile(stateFile("second.json")).find("\"A5000750E08100020510\""), std::string::npos);
}

}  // namespace
