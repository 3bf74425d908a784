// The shared log as a user meets it: the real jex program (the fault cases' program) against
// simulated printers, with logging switched on in the test's own machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "JEXComm/testing/SimulatorProcess.h"
#include "program/testing/TestEnvironment.h"
#include "tests/e2e/testing/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using e2e::describe;
using e2e::ProgramRun;
using jexcomm::testing::SimulatorProcess;

// Longer than this is a hang: the run is killed.
constexpr double kHangSeconds = 60;

class Log : public ::testing::Test {
 protected:
  void SetUp() override { env_.enableLogging(); }

  std::unique_ptr<SimulatorProcess> printer(std::vector<std::string> args) {
    args.insert(args.begin(), {"--listen", "127.0.0.2:0"});
    std::string error;
    std::unique_ptr<SimulatorProcess> process = SimulatorProcess::start(args, error);
    EXPECT_TRUE(process) << error;
    return process;
  }

  ProgramRun jex(const std::vector<std::string>& arguments, e2e::Environment environment,
                 const fs::path& workingDirectory) {
    environment.emplace("JEXCOMM_SCAN", std::nullopt);
    environment.emplace("JEXCOMM_DEVICES", "");
    return e2e::runProgram(FAULT_PROGRAM, arguments, environment, workingDirectory, kHangSeconds, env_.root());
  }

  size_t countMessages(const std::string& message) const {
    const std::vector<std::string> messages = env_.logMessages();
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
  }

  testing_env::TestEnvironment env_;
};

// A device chooses its own name: line breaks and a time stamp in it stay inside the line that
// shows the name, and no line of the log is made up.
TEST_F(Log, ADeviceNameCannotForgeLines) {
  const std::string forged = "2009/03/05-14:07:09.042 Updater                   Update completed!";
  auto forger = printer({"--name", "P\r\n" + forged + "\r\n"});
  ASSERT_TRUE(forger);
  const ProgramRun run = jex({"-m", "2", "-l", "1"}, {{"JEXCOMM_DEVICES", forger->endpoint()}}, env_.root());
  EXPECT_FALSE(run.hung) << describe(run);
  EXPECT_TRUE(env_.logContains("Verifying device=P\\r\\n" + forged + "\\r\\n\r\n")) << describe(run);
  EXPECT_EQ(countMessages("Update completed!"), 0u);
  const std::string log = testing_env::readFile(env_.logFile());
  const std::regex stamp(R"(\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\.\d{3} .*)");
  size_t lines = 0;
  for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    EXPECT_TRUE(std::regex_match(log.substr(start, end - start), stamp)) << log.substr(start, end - start);
  }
  EXPECT_GT(lines, 0u);
}

// A printer that never answers the version query: each of its queries makes three attempts,
// and the two failed attempts before the last each leave their "Retrying" line.
TEST_F(Log, TheRetryLinesOfTheVersionQueryReachTheLog) {
  auto mute = printer({"--fault", "no-reply:info"});
  ASSERT_TRUE(mute);
  const ProgramRun run = jex({"-m", "2", "-e", "1", "-d", mute->endpoint()}, {}, env_.root());
  EXPECT_EQ(run.exitCode, 2) << describe(run);
  const size_t queries = countMessages(
      "ISDUpdater::getDeviceVersionString(): After 3 attempts the FW version was unable to be read from the device.");
  EXPECT_GE(queries, 1u);
  EXPECT_EQ(countMessages("ISDUpdater::getDeviceVersionString(): Unable to read FW version from the device.  "
                          "Retrying..."),
            2 * queries);
}

// An empty ALLUSERSPROFILE is a failing one: nothing is made in the current directory, where
// the bare log file name would point.
TEST_F(Log, AnEmptyProfileDirectoryMakesNoLogFileInTheCurrentDirectory) {
  const fs::path current = env_.root() / "current";
  fs::create_directories(current);
  const ProgramRun run = jex({"-m", "2", "-l", "1"}, {{"ALLUSERSPROFILE", ""}}, current);
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  EXPECT_TRUE(fs::is_empty(current));
  EXPECT_FALSE(fs::exists(env_.logFile()));
}

}  // namespace
