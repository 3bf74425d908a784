// App mode 2 for real: the jex program (the runtime with both packages appended, as a vendor
// ships it) with the real updater, communication library and this library, against simulated
// printers on loopback. Each test has its own machine (registry, temporary and profile
// directories) and its own printers on free ports; devices are named as host:port. Time is real
// here (the printers are other processes), so the package's waits are short and the printers
// restart in half a second.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <set>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include <sqlite3.h>

#include "JEXComm/testing/SimulatorProcess.h"
#include "NoGuiUpdateMode/testing/JsonLines.h"
#include "platform/Registry.h"
#include "program/history/UpdateHistory.h"
#include "program/testing/TestEnvironment.h"

// The test's own environment, passed unchanged to the programs that StartedProgram spawns.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using jexcomm::testing::SimulatorProcess;
using ::testing::HasSubstr;
using ::testing::Not;

// The version built into the package's firmware file. Simulated printers start at M612_V061511_00
// unless --aio sets another version, so each expected update goes from that version to this one.
constexpr const char* kPackageVersion = "M612_V082511_00";

// The sample package's sequence (reset into the loader, wait for the restart, send the
// firmware), with waits that suit printers restarting in half a second.
constexpr const char* kConfig =
    "[DeviceInfo]\nVendor=Talvern\nModelName=M612\nDriverModelName=Talvern Q300-R400 Series\nVID=2C5E\nPIDs=0B36\n"
    "[Versions]\nFirmwareVersion1=M612_V082511_00\n"
    "[UpdateSequence]\n01Cmds=A5000550E0820401:A5000450E08200:0\n02Exec=POR_ALERT:0\n03Files=flash.fls:0\n"
    "[Verifications]\nExactModelMatch=true\nVerifyPIDVID=true\nCheckSpr=true\nSprList=\n"
    "[Timers]\nFlashTimeout=8\nBootTimeout=0\nRetryTimeout=0\nRetries=1\n";

// True for any byte below 0x20 other than the newline, and for DEL. For example, "50%\r" is true
// because of its carriage return, and an escape sequence is true because of its leading 0x1B.
bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7F;
  });
}

// Two levels of setup. The packed program is built once, in the suite's own machine. Each test
// then runs that program in a fresh machine of its own (env_), so registry values, state files and
// the history never carry over from one test to the next.
class EndToEnd : public ::testing::Test {
 protected:
  // One packed program for the whole suite.
  static void SetUpTestSuite() {
    // Allocated here and deleted in TearDownTestSuite, because program_ and the package it was
    // packed from lie under this environment's root and must last for the whole suite.
    suite_ = new testing_env::TestEnvironment();
    const fs::path package = suite_->root() / "package";
    const fs::path common = suite_->root() / "common";
    fs::create_directories(package);
    fs::create_directories(common);
    std::ofstream(package / "config.ini") << kConfig;
    // Builds the file that the 03Files step sends, at the package version, so a printer that
    // accepts it afterwards reports kPackageVersion.
    ASSERT_TRUE(jexcomm::testing::makeFirmware({"--aio", kPackageVersion, "-o", (package / "flash.fls").string()}));
    // The package directory holds the config, the firmware and the updater. The common directory
    // holds the communication library and this mode's library. packProgram appends both
    // directories to the runtime.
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
    // Port 0 lets the system choose a free port. endpoint() then gives the real host:port that the
    // tests pass to -d or JEXCOMM_DEVICES.
    return SimulatorProcess::startQuick(address + ":0", std::move(args));
  }

  struct Result {
    int exitCode = -1;
    std::string output;
  };

  // Runs the packed program in this test's machine and returns its exit code and standard output.
  // Every run must also pass the control-character check.
  Result jex(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {}) {
    Result result;
    result.exitCode = env_.run(program_, arguments, environment, &result.output);
    // Written to a file here, never to a terminal.
    EXPECT_FALSE(hasControlCharacter(result.output)) << result.output;
    return result;
  }

  // The registry value that the program sets after a successful update. It reads as empty when the
  // query fails, for example when no update has completed in this machine, and as "?" when the
  // value holds no text.
  std::string installedVersion() const {
    platform::RegValue value;
    if (platform::Registry().queryValue(L"Software\\TalvernInkjet\\JEX", L"Talvern_Q300-R400_Series", value) != 0) return "";
    const std::wstring text = value.text().value_or(L"?");
    return std::string(text.begin(), text.end());
  }

  // What the program asked the printers, and the result: from "jex-printer-sim --state-file".
  std::string state(const std::string& name) const { return testing_env::readFile(env_.root() / name); }
  // A path under this test's root, for a printer's --state-file and for state() to read back.
  std::string stateFile(const std::string& name) const { return (env_.root() / name).string(); }

  // Static inline so both can be defined in the class. They are shared by every test of the suite
  // and by its subclasses.
  static inline testing_env::TestEnvironment* suite_ = nullptr;
  static inline fs::path program_;
  testing_env::TestEnvironment env_;
};

// Both printers are named with -d and updated in turn. Each state file ends at the package version
// and the registry records it. The per-device header and the summary row show the endpoint, the
// old version and the new one.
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

// With no -d, JEXCOMM_DEVICES gives the addresses that the search finds, and found devices are
// shown with names starting "M612@". With an empty list the run ends with 9 and says that no
// compatible device was found.
TEST_F(EndToEnd, WithoutDeviceEntriesUpdatesEveryPrinterTheSearchFinds) {
  auto first = printer("127.0.0.2");
  auto second = printer("127.0.0.3");
  ASSERT_TRUE(first && second);
  const Result run = jex({"-m", "2"}, {{"JEXCOMM_DEVICES", first->endpoint() + "," + second->endpoint()}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device 2 of 2: M612@"));
  EXPECT_EQ(installedVersion(), kPackageVersion);

  // A second run in the same machine. Only its own output and exit code are checked.
  const Result none = jex({"-m", "2"}, {{"JEXCOMM_DEVICES", ""}});
  EXPECT_EQ(none.exitCode, 9) << none.output;
  EXPECT_THAT(none.output, HasSubstr("No compatible device was found."));
}

// One printer for each way an entry can miss. In the first case nobody answers, in the second the
// name is not an address, in the third the product identifier is not the package's, and in the
// fourth the model is not the package's. Four runs in all, and none of them records a version.
TEST_F(EndToEnd, EntriesThatFindNoFittingPrinter) {
  auto gone = printer("127.0.0.2");
  ASSERT_TRUE(gone);
  const std::string nobody = gone->endpoint();
  // The endpoint is kept but its printer is stopped, so the address is free and nothing answers
  // there.
  gone->stop();
  // 0B37 is not among the package's PIDs (0B36), so this printer is the wrong printer.
  auto foreign = printer("127.0.0.3", {"--pid", "0B37"});
  auto otherModel = printer("127.0.0.4", {"--model", "M700"});
  ASSERT_TRUE(foreign && otherModel);

  Result run = jex({"-m", "2", "-e", "1", "-d", nobody});
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device: " + nobody + ", Result: Failure, ErrorCode: ErrorIPNoPrinter\n"));

  // NOPRINTER has no host:port form, and it ends with a different exit code and error code than an
  // address where nobody answers.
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

// Both printers already report kPackageVersion. Run with -f 2, one such printer ends with 7 and
// DeviceAlreadyUpToDate, and two end with 8. Nothing is recorded in the registry.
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

// Logging is switched on so the updater's retry line for the unconfirmed version can be found in
// the log.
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
  // Unlike the first printer, this one fails before any firmware is sent, and that ends with 11.
  run = jex({"-m", "2", "-d", stops->endpoint()});
  EXPECT_EQ(run.exitCode, 11) << run.output;
  EXPECT_THAT(run.output, HasSubstr("  Not updated: the device did not answer; nothing was sent"));
  EXPECT_EQ(installedVersion(), "");
}

// -l 1 only lists. The row shows the endpoint twice, the old version, the package version and
// "yes", while the state file and the registry stay untouched.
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

// The program started with its standard output in a pipe that this test reads when it wants,
// and with Ctrl-C at its default handling whatever this test inherited, as from a terminal (a
// process that starts with it ignored keeps ignoring it).
class StartedProgram {
 public:
  // argv starts with the program's path. pointers borrows each string's buffer and is only used
  // during posix_spawn, while argv is alive. The child gets the pipe's write end as standard
  // output and closes the read end. POSIX_SPAWN_SETSIGDEF with the set holding only SIGINT gives
  // the child SIGINT at its default action.
  StartedProgram(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    int pipeFds[2];
    // Without a pipe nothing is spawned. pid_ stays -1, so started() is false.
    if (::pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &interrupt);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    // When spawning fails, the read end is closed here too and output_ stays -1, so the destructor
    // has nothing to close and started() is false.
    if (spawned != 0) {
      pid_ = -1;
      ::close(pipeFds[0]);
      return;
    }
    output_ = pipeFds[0];
  }
  // Closes the read end only. The child is reaped only by finish().
  ~StartedProgram() {
    if (output_ >= 0) ::close(output_);
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The smallest pipe the system gives: a reader that does not read holds up its writer soon.
  void shrinkOutputPipe() { ::fcntl(output_, F_SETPIPE_SZ, 4096); }
  // Reads what the program wrote until `enough` says so or the output ends; false on time-out.
  bool readUntil(const std::function<bool(const std::string&)>& enough, std::chrono::seconds limit) {
    // enough is checked before each poll, so a condition that already holds returns at once. poll
    // waits at most 200 ms, so a condition that looks at something other than the output, such as
    // state files, is checked again at least that often even when the program writes nothing. If
    // the output ends or read fails, the result is true; false comes only when the deadline
    // passes.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      if (enough(output)) return true;
      pollfd p{output_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) return true;
      output.append(buffer, static_cast<size_t>(n));
    }
    return false;
  }
  // Reads the rest of the output, then waits for the end; killed when it takes longer than `limit`.
  int finish(std::chrono::seconds limit) {
    // A condition that is never met makes readUntil read until the output ends. If that takes
    // longer than limit, the program is killed. waitpid then reaps it either way, and status stays
    // -1 if waitpid fails.
    if (!readUntil([](const std::string&) { return false; }, limit)) ::kill(pid_, SIGKILL);
    int status = -1;
    ::waitpid(pid_, &status, 0);
    return status;
  }

  // Everything read from the program so far, in the order it arrived. Callers read it once
  // finish() has returned.
  std::string output;

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

// Runs the program and sends it Ctrl-C (SIGINT) each time its output so far holds the next of
// `interruptAfter`.
class InterruptedRun {
 public:
  // The condition always returns false, so the first readUntil reads until the output ends. Each
  // check sends at most one SIGINT, for the next string in order. With {"Device 1 of 1",
  // "Interrupt: "}, the second signal goes only after the program has printed its answer to the
  // first. finish then has one second to reap the program before killing it.
  InterruptedRun(const fs::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& interruptAfter) {
    StartedProgram started(program, arguments);
    // If the program could not be started, status stays -1 and output stays empty.
    if (!started.started()) return;
    size_t next = 0;
    const auto interruptWhenDue = [&](const std::string& so) {
      if (next < interruptAfter.size() && so.find(interruptAfter[next]) != std::string::npos) {
        ::kill(started.pid(), SIGINT);
        ++next;
      }
      return false;
    };
    started.readUntil(interruptWhenDue, std::chrono::seconds(60));
    status = started.finish(std::chrono::seconds(1));
    output = started.output;
  }

  std::string output;
  int status = -1;
};

// The first printer flashes in one second, and the interrupt comes as soon as its header appears.
// It still ends at the package version and is recorded, while the second printer is never started
// and keeps its old version. The exit code is 4.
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

// The second SIGINT goes after the program has printed its "Interrupt: " line. The run reports
// that it stopped at once and the device it cut short, and prints no summary.
TEST_F(EndToEnd, ASecondCtrlCEndsTheRunAtOnceAndTellsThePrinterItCutShort) {
  auto first = printer("127.0.0.2", {"--flash-seconds", "1"});
  ASSERT_TRUE(first);
  const InterruptedRun run(program_, {"-m", "2", "-d", first->endpoint()}, {"Device 1 of 1", "Interrupt: "});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 4) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Second interrupt: stopping at once."));
  EXPECT_THAT(run.output, HasSubstr("  Interrupted during the update (after "));
  EXPECT_THAT(run.output, Not(HasSubstr("Summary:")));
}

TEST_F(EndToEnd, APrinterNamedSeveralWaysIsOneDeviceOfTheRun) {
  auto one = printer("127.0.0.2", {"--state-file", stateFile("one.json")});
  ASSERT_TRUE(one);
  const std::string endpoint = one->endpoint();
  // The port part, colon included, taken from the first ':' of the endpoint.
  const std::string port = endpoint.substr(endpoint.find(':'));
  const std::string names = endpoint + ",http://" + endpoint + ",127.2" + port + "," + endpoint;
  const Result listed = jex({"-m", "2", "-l", "1", "-d", "127.0.0.2" + port + ",http://127.0.0.2" + port});
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  EXPECT_THAT(listed.output, Not(HasSubstr("Not found")));

  const Result run = jex({"-m", "2", "-p", "2", "-d", names});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Device 1 of 1"));
  // One update: into the loader and back, one firmware file.
  EXPECT_THAT(state("one.json"), HasSubstr("\"restarts\": 2\n"));
  // One firmware file was received, with a checksum that the printer accepted.
  EXPECT_THAT(state("one.json"), HasSubstr("\"files\": [\n    {\"name\": \"flash.fls\", \"bytes\": 65571, \"checksum_ok\": true}\n  ]"));
  EXPECT_THAT(state("one.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
}

// Every bad command line must end with 4 and exactly one line on standard error. Restart counts of
// 0 in both state files show that neither printer was touched. In the third case, the second
// endpoint follows -d as a separate argument, so it is unknown. -p is unknown under -m 3 even
// though -m 2 takes it.
TEST_F(EndToEnd, AnUnknownArgumentEndsTheRunBeforeAnyPrinterIsTouched) {
  auto a = printer("127.0.0.2", {"--state-file", stateFile("a.json")});
  auto b = printer("127.0.0.3", {"--state-file", stateFile("b.json")});
  ASSERT_TRUE(a && b);
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"-m", "2", "--verbose", "-d", b->endpoint()}, "jex: unknown argument \"--verbose\"; nothing was touched.\n"},
      {{"-m", "2", "--version"}, "jex: unknown argument \"--version\"; nothing was touched.\n"},
      {{"-m", "2", "-d", a->endpoint(), b->endpoint(), "-p", "2"},
       "jex: unknown argument \"" + b->endpoint() + "\"; nothing was touched.\n"},
      {{"-m", "2", "-d"}, "jex: -d needs a value.\n"},
      {{"-m", "3", "-x", "1", "-d", a->endpoint()}, "jex: unknown argument \"-x\"; nothing was touched.\n"},
      {{"-m", "3", "-d", a->endpoint(), "-p", "2"}, "jex: unknown argument \"-p\"; nothing was touched.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string output, errors;
    // JEXCOMM_DEVICES names printer a, so a run that went on to a search would reach it. Standard
    // error is captured apart from standard output.
    EXPECT_EQ(env_.run(program_, c.arguments, {{"JEXCOMM_DEVICES", a->endpoint()}}, &output, "", &errors), 4) << output;
    EXPECT_EQ(errors, c.line);
  }
  EXPECT_THAT(state("a.json"), HasSubstr("\"restarts\": 0\n"));
  EXPECT_THAT(state("b.json"), HasSubstr("\"restarts\": 0\n"));
  EXPECT_EQ(installedVersion(), "");
}

// Several printers at once (-p), JSON lines (-o json), the update history and late returns.
class Fleet : public EndToEnd {
 protected:
  // `count` printers on 127.0.0.<first> onwards, each with `args`.
  std::vector<std::unique_ptr<SimulatorProcess>> printers(int first, int count, const std::vector<std::string>& args = {}) {
    // A printer that fails to start is kept as a null entry. Callers assert on each entry, and
    // endpoints() shows a null one as "?".
    std::vector<std::unique_ptr<SimulatorProcess>> started;
    for (int i = 0; i < count; ++i) started.push_back(printer("127.0.0." + std::to_string(first + i), args));
    return started;
  }

  static std::string endpoints(const std::vector<std::unique_ptr<SimulatorProcess>>& fleet) {
    std::string list;
    // Joins the endpoints with commas, in the order of the fleet.
    for (const auto& p : fleet) list += (list.empty() ? "" : ",") + (p ? p->endpoint() : std::string("?"));
    return list;
  }

  // Reads every attempt in this test's profile history. A failure to open or list it is reported
  // as a test failure and gives back what was found so far.
  std::vector<history::Attempt> history() {
    std::wstring error;
    std::vector<history::Attempt> attempts;
    auto db = history::UpdateHistory::open((env_.root() / "profile" / "JEXhistory.db").wstring(), false, error);
    if (db == nullptr || !db->list({}, attempts, error)) ADD_FAILURE() << std::string(error.begin(), error.end());
    return attempts;
  }

  // "position outcome[: cause]" of each device outcome, by the device's position in `devices`.
  static std::vector<std::string> jsonOutcomes(const std::string& output, const std::vector<std::string>& devices) {
    std::vector<std::string> found;
    for (const auto& o : nogui_testing::eventsOf(nogui_testing::parseJsonLines(output), "device-outcome")) {
      // The index of the outcome's device in devices, or devices.size() when it is not there. For
      // example, the third device failing gives "2 Failed: ...". A null cause is left out, and
      // sorting removes the order in which the devices finished.
      const auto position = std::find(devices.begin(), devices.end(), o.at("device")) - devices.begin();
      found.push_back(std::to_string(position) + " " + o.at("outcome") + (o.at("cause") == "null" ? "" : ": " + o.at("cause")));
    }
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(Fleet, SixteenPrintersAtOnceEndAsSixteenOneAfterAnother) {
  auto atOnce = printers(2, 16);
  auto oneByOne = printers(18, 16);
  for (const auto& p : atOnce) ASSERT_TRUE(p);
  for (const auto& p : oneByOne) ASSERT_TRUE(p);
  const Result parallel = jex({"-m", "2", "-p", "16", "-o", "json", "-d", endpoints(atOnce)});
  const Result sequential = jex({"-m", "2", "-o", "json", "-d", endpoints(oneByOne)});
  EXPECT_EQ(parallel.exitCode, 0) << parallel.output;
  EXPECT_EQ(sequential.exitCode, parallel.exitCode) << sequential.output;
  EXPECT_EQ(installedVersion(), kPackageVersion);

  const auto outcomes = [](const std::string& output) {
    std::multiset<std::string> found;
    for (const auto& o : nogui_testing::eventsOf(nogui_testing::parseJsonLines(output), "device-outcome")) {
      found.insert(o.at("result") + " " + o.at("outcome") + " " + o.at("oldVersion") + " " + o.at("newVersion"));
    }
    return found;
  };
  EXPECT_EQ(outcomes(parallel.output), outcomes(sequential.output));
  EXPECT_EQ(outcomes(parallel.output).count("0 Updated M612_V061511_00 M612_V082511_00"), 16u);
  const auto end = nogui_testing::eventsOf(nogui_testing::parseJsonLines(parallel.output), "run-end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].at("counts"), R"({"failed": 0, "notAttempted": 0, "notFound": 0, "skipped": 0, "updated": 16})");

  // One row per attempt, the same for both runs.
  std::multiset<std::wstring> parallelRows, sequentialRows;
  for (const auto& a : history()) {
    const std::wstring row = std::to_wstring(a.result) + L" " + a.outcome + L" " + a.newVersion + L" " + a.program;
    (a.device.rfind(L"127.0.0.", 0) == 0 && std::stoi(a.device.substr(8)) < 18 ? parallelRows : sequentialRows).insert(row);
  }
  EXPECT_EQ(parallelRows.size(), 16u);
  EXPECT_EQ(parallelRows, sequentialRows);
}

// Two identical six-printer fleets, one on .2 to .7 and one on .10 to .15, one run at once and one
// one after another. The late printer appears twice in the JSON outcomes, first failed and then
// confirmed late, yet the counts list it only as updated.
TEST_F(Fleet, AMixedFleetEndsAsOneAfterAnotherAndTheLateOneCounts) {
  // Up to date (twice), keeps its old version, never restarts, comes back late (its restarts take
  // 5 s: the first within FlashTimeout, the last after it), nobody at the address.
  const auto mixed = [&](int first) {
    std::vector<std::unique_ptr<SimulatorProcess>> fleet;
    fleet.push_back(printer("127.0.0." + std::to_string(first), {"--aio", kPackageVersion}));
    fleet.push_back(printer("127.0.0." + std::to_string(first + 1), {"--aio", kPackageVersion}));
    fleet.push_back(printer("127.0.0." + std::to_string(first + 2), {"--fault", "keep-old-version"}));
    fleet.push_back(printer("127.0.0." + std::to_string(first + 3), {"--fault", "never-restart"}));
    fleet.push_back(printer("127.0.0." + std::to_string(first + 4), {"--fault", "late-restart:5"}));
    fleet.push_back(printer("127.0.0." + std::to_string(first + 5)));
    // Started and then stopped, so the address is free and the entry finds nobody.
    if (fleet.back()) fleet.back()->stop();
    return fleet;
  };
  auto first = mixed(2);
  auto second = mixed(10);
  for (const auto& p : first) ASSERT_TRUE(p);
  for (const auto& p : second) ASSERT_TRUE(p);
  // Both runs use the same -f and -g. Only -p and -o differ, so their outcomes can be compared.
  const Result parallel = jex({"-m", "2", "-f", "2", "-g", "6", "-p", "8", "-o", "json", "-d", endpoints(first)});
  const Result sequential = jex({"-m", "2", "-f", "2", "-g", "6", "-d", endpoints(second)});
  // Two up to date and one not found: more than one problem.
  EXPECT_EQ(parallel.exitCode, 8) << parallel.output;
  EXPECT_EQ(sequential.exitCode, parallel.exitCode) << sequential.output;

  std::vector<std::string> devices;
  for (const auto& p : first) devices.push_back(p->endpoint());
  const std::vector<std::string> expected = {
      "0 Up to date, not updated",
      "1 Up to date, not updated",
      "2 Failed: still reports the old version after 2 tries",
      "3 Failed: did not restart within FlashTimeout (8 s)",
      "4 Failed: did not come back within FlashTimeout (8 s)",
      "4 Updated (confirmed late)",
      "5 Not found: no printer answers at this address",
  };
  EXPECT_EQ(jsonOutcomes(parallel.output, devices), expected) << parallel.output;
  const auto end = nogui_testing::eventsOf(nogui_testing::parseJsonLines(parallel.output), "run-end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].at("counts"), R"({"failed": 2, "notAttempted": 0, "notFound": 1, "skipped": 2, "updated": 1})");

  // The console of the other run ends with the same outcomes.
  for (const auto& [position, outcome] : std::vector<std::pair<int, std::string>>{
           {2, "Failed: still reports the old version after 2 tries"},
           {3, "Failed: did not restart within FlashTimeout (8 s)"},
           {4, "Updated (confirmed late)"},
           {0, "Up to date, not updated"}}) {
    const std::string endpoint = second[static_cast<size_t>(position)]->endpoint();
    // The search starts at "Summary:", so it matches the endpoint's row in the summary and not an
    // earlier line about the same device. The row runs to the next newline.
    const size_t row = sequential.output.find("\n  " + endpoint + "  ", sequential.output.find("Summary:"));
    ASSERT_NE(row, std::string::npos) << sequential.output;
    const std::string line = sequential.output.substr(row + 1, sequential.output.find('\n', row + 1) - row - 1);
    EXPECT_TRUE(line.ends_with("  " + outcome)) << line;
  }
  EXPECT_THAT(sequential.output, HasSubstr(second[4]->endpoint() + ": Updated (confirmed late): now reports M612_V082511_00.\n"));

  // One row per attempt: three in each run.
  const auto attempts = history();
  // Each run attempts three devices (the old-version, never-restart and late printers). The two
  // up-to-date printers and the empty address leave no row, so the two runs give 3 + 3 rows.
  ASSERT_EQ(attempts.size(), 6u);
  EXPECT_EQ(std::count_if(attempts.begin(), attempts.end(), [](const auto& a) { return a.outcome == L"Updated (confirmed late)"; }), 2);
}

// Two runs at once from two shells (each its own temporary directory), one profile directory.
TEST_F(Fleet, TwoRunsAtOnceBothUpdateAndBothWriteTheHistory) {
  // The 16 printers are dealt out alternately: even positions go to halves[0] and odd positions to
  // halves[1].
  auto fleet = printers(2, 16);
  for (const auto& p : fleet) ASSERT_TRUE(p);
  std::string halves[2];
  for (size_t i = 0; i < fleet.size(); ++i) halves[i % 2] += (halves[i % 2].empty() ? "" : ",") + fleet[i]->endpoint();
  // Spawned directly rather than through env_.run. The child inherits this process's environment
  // with TEMP replaced by its own directory, and its standard output goes to out.txt there. status
  // stays -1 when spawning fails.
  const auto runHalf = [&](int half) {
    const fs::path temp = env_.root() / ("temp" + std::to_string(half));
    fs::create_directories(temp);
    std::vector<std::string> argv{program_.string(), "-m", "2", "-p", "8", "-d", halves[half]};
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // A prefix test: every variable that starts with "TEMP=" is dropped.
      if (std::string(*entry).rfind("TEMP=", 0) != 0) variables.emplace_back(*entry);
    }
    variables.push_back("TEMP=" + temp.string());
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (temp / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) ::waitpid(pid, &status, 0);
    return status;
  };
  // launch::async gives each half its own thread, so the two programs run at the same time.
  auto first = std::async(std::launch::async, runHalf, 0);
  auto second = std::async(std::launch::async, runHalf, 1);
  const int firstStatus = first.get();
  const int secondStatus = second.get();
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << testing_env::readFile(env_.root() / "temp0" / "out.txt");
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << testing_env::readFile(env_.root() / "temp1" / "out.txt");
  const auto attempts = history();
  // All 16 attempts are in the shared history, so neither run lost the other's rows.
  EXPECT_EQ(attempts.size(), 16u);
  EXPECT_TRUE(std::all_of(attempts.begin(), attempts.end(), [](const auto& a) { return a.outcome == L"Updated"; }));
}

// Each bad value of -p, -o or -g ends with 4, and the error names the option and quotes the value.
// The printer keeps its old version and nothing is recorded.
TEST_F(Fleet, AnInvalidModeOptionIsToldAndNothingIsTouched) {
  auto one = printer("127.0.0.2", {"--state-file", stateFile("one.json")});
  ASSERT_TRUE(one);
  for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{{"-p", "0"}, {"-o", "xml"}, {"-g", "x"}}) {
    std::string output, errors;
    EXPECT_EQ(env_.run(program_, {"-m", "2", option, value, "-d", one->endpoint()}, {}, &output, "", &errors), 4);
    EXPECT_THAT(errors, HasSubstr("jex: " + option + " "));
    EXPECT_THAT(errors, HasSubstr("\"" + value + "\"."));
  }
  EXPECT_THAT(state("one.json"), HasSubstr("\"aio\": \"M612_V061511_00\""));
  EXPECT_EQ(installedVersion(), "");
}

// With -p 2, the interrupt comes once the second device has started. Both running printers
// (one-second flashes) finish at the package version, and the third is never started.
TEST_F(Fleet, AFirstCtrlCLetsTheRunningPrintersFinishAndStartsNoOther) {
  auto first = printer("127.0.0.2", {"--state-file", stateFile("first.json"), "--flash-seconds", "1"});
  auto second = printer("127.0.0.3", {"--state-file", stateFile("second.json"), "--flash-seconds", "1"});
  auto third = printer("127.0.0.4", {"--state-file", stateFile("third.json")});
  ASSERT_TRUE(first && second && third);
  const InterruptedRun run(program_, {"-m", "2", "-p", "2", "-d", first->endpoint() + "," + second->endpoint() + "," + third->endpoint()},
                           {"Device 2 of 3 started"});
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 4) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Stopped after the interrupt: 1 device was not attempted.\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("Device 3 of 3 started")));
  EXPECT_THAT(state("first.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
  EXPECT_THAT(state("second.json"), HasSubstr("\"aio\": \"M612_V082511_00\""));
  EXPECT_THAT(state("third.json"), HasSubstr("\"aio\": \"M612_V061511_00\""));
}

// This printer already reports the package version but never restarts. It must still end as
// Failed, in JSON and in the history. "files": [] shows that it received no firmware file.
TEST_F(Fleet, APrinterAtThePackageVersionThatNeverRestartsIsNotConfirmedLate) {
  auto one = printer("127.0.0.2", {"--aio", kPackageVersion, "--fault", "never-restart", "--state-file", stateFile("one.json")});
  ASSERT_TRUE(one);
  const Result run = jex({"-m", "2", "-g", "0", "-o", "json", "-d", one->endpoint()});
  EXPECT_EQ(run.exitCode, 4) << run.output;
  EXPECT_EQ(jsonOutcomes(run.output, {one->endpoint()}),
            std::vector<std::string>{"0 Failed: did not restart within FlashTimeout (8 s)"});
  const auto attempts = history();
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0].outcome, L"Failed");
  EXPECT_THAT(state("one.json"), HasSubstr("\"files\": []"));
}

// Four printers with three-second flashes, all at once, and two interrupts triggered by the JSON
// progress lines. Every device ends as interrupted, the one run-end event holds exit code 4, and
// each device leaves one history row.
TEST_F(Fleet, ASecondCtrlCTellsEveryRunningPrinterOnEveryOutput) {
  auto fleet = printers(2, 4, {"--flash-seconds", "3"});
  for (const auto& p : fleet) ASSERT_TRUE(p);
  const InterruptedRun run(program_, {"-m", "2", "-p", "4", "-o", "json", "-d", endpoints(fleet)},
                           // A second apart: two signals sent at once may arrive as one.
                           {"\"percent\":13", "\"percent\":25"});
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 4) << run.output;
  const auto lines = nogui_testing::parseJsonLines(run.output);
  size_t interrupted = 0;
  // Each matching outcome adds 1, since the comparison's bool converts to 0 or 1.
  for (const auto& o : nogui_testing::eventsOf(lines, "device-outcome")) interrupted += o.at("outcome") == "Interrupted during the update";
  EXPECT_EQ(interrupted, 4u) << run.output;
  const auto end = nogui_testing::eventsOf(lines, "run-end");
  ASSERT_EQ(end.size(), 1u) << run.output;
  EXPECT_EQ(end[0].at("exitCode"), "4");
  const auto attempts = history();
  EXPECT_EQ(attempts.size(), 4u);
  EXPECT_TRUE(std::all_of(attempts.begin(), attempts.end(), [](const auto& a) { return a.outcome == L"Interrupted during the update"; }));
}

// Whatever the outputs do, the printers' updates go on: a history that another process holds,
// a standard output that nobody reads.
class FleetWithStalledOutputs : public Fleet {
 protected:
  // `count` printers from 127.0.0.<first>, each with a state file.
  std::vector<std::unique_ptr<SimulatorProcess>> watchedPrinters(int first, int count) {
    std::vector<std::unique_ptr<SimulatorProcess>> started;
    for (int i = 0; i < count; ++i) started.push_back(printer("127.0.0." + std::to_string(first + i), {"--state-file", stateFile("p" + std::to_string(first + i) + ".json")}));
    return started;
  }
  // True only when every state file from first to first + count - 1 reports the package version.
  bool allAtThePackageVersion(int first, int count) {
    for (int i = 0; i < count; ++i) {
      if (state("p" + std::to_string(first + i) + ".json").find("\"aio\": \"M612_V082511_00\"") == std::string::npos) return false;
    }
    return true;
  }
  static double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// The first run, with the history free, gives the time to compare against. The second run meets a
// history whose write lock another connection holds until all 12 printers have their firmware.
// Both runs must update every printer, and the history must end with 12 + 12 rows.
TEST_F(FleetWithStalledOutputs, AHistoryHeldByAnotherProcessHoldsUpNoPrinter) {
  auto unheld = watchedPrinters(2, 12);
  auto held = watchedPrinters(20, 12);
  for (const auto& p : unheld) ASSERT_TRUE(p);
  for (const auto& p : held) ASSERT_TRUE(p);
  const auto unheldStart = std::chrono::steady_clock::now();
  const Result first = jex({"-m", "2", "-p", "4", "-g", "0", "-o", "json", "-d", endpoints(unheld)});
  const double unheldSeconds = secondsSince(unheldStart);
  ASSERT_EQ(first.exitCode, 0) << first.output;

  // Another process takes the history's write lock and keeps it until every printer has its firmware.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((env_.root() / "profile" / "JEXhistory.db").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so no other connection can begin writing
  // until the ROLLBACK below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto heldStart = std::chrono::steady_clock::now();
  StartedProgram run(program_, {"-m", "2", "-p", "4", "-g", "0", "-o", "json", "-d", endpoints(held)});
  ASSERT_TRUE(run.started());
  // The condition ignores the output and looks only at the state files, while readUntil keeps
  // draining the output into run.output.
  EXPECT_TRUE(run.readUntil([&](const std::string&) { return allAtThePackageVersion(20, 12); }, std::chrono::seconds(120)));
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const int status = run.finish(std::chrono::seconds(60));
  const double heldSeconds = secondsSince(heldStart);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.output;

  size_t updated = 0;
  for (const auto& o : nogui_testing::eventsOf(nogui_testing::parseJsonLines(run.output), "device-outcome")) updated += o.at("outcome") == "Updated";
  EXPECT_EQ(updated, 12u) << run.output;
  // Nothing is lost: the attempts kept while the history was held are written once it is free.
  EXPECT_EQ(history().size(), 24u);
  // Both times are recorded in the test report and printed, but not compared.
  RecordProperty("unheld_seconds", std::to_string(unheldSeconds));
  RecordProperty("held_seconds", std::to_string(heldSeconds));
  std::printf("12 printers, -p 4: %.1f s with the history free, %.1f s with it held\n", unheldSeconds, heldSeconds);
}

// The pipe is shrunk and left unread until all six printers have their firmware. finish() then
// drains it. More than 4096 bytes of output means the program had more to write than the pipe
// held, yet the printers were updated.
TEST_F(FleetWithStalledOutputs, AStandardOutputThatNobodyReadsHoldsUpNoPrinter) {
  auto fleet = watchedPrinters(2, 6);
  for (const auto& p : fleet) ASSERT_TRUE(p);
  StartedProgram run(program_, {"-m", "2", "-p", "3", "-g", "0", "-o", "json", "-d", endpoints(fleet)});
  ASSERT_TRUE(run.started());
  run.shrinkOutputPipe();
  // Nobody reads until every printer has its firmware.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Checks the state files every 200 ms, for at most 120 s, without reading the pipe.
  while (!allAtThePackageVersion(2, 6) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(allAtThePackageVersion(2, 6));
  const int status = run.finish(std::chrono::seconds(60));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.output;
  EXPECT_GT(run.output.size(), 4096u);
  const auto end = nogui_testing::eventsOf(nogui_testing::parseJsonLines(run.output), "run-end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].at("counts"), R"({"failed": 0, "notAttempted": 0, "notFound": 0, "skipped": 0, "updated": 6})");
}

}  // namespace
