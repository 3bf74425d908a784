// The update history as the real jex program (the fault cases' program) meets it in the profile
// directory: reached through a link, or planted there by another hand. Either way the update
// goes on and ends well.
#include <sqlite3.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "JEXComm/testing/SimulatorProcess.h"
#include "program/history/UpdateHistory.h"
#include "program/testing/TestEnvironment.h"
#include "tests/e2e/testing/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using e2e::describe;
using e2e::ProgramRun;
using jexcomm::testing::SimulatorProcess;
using ::testing::HasSubstr;

// Longer than this is a hang: the run is killed.
constexpr double kHangSeconds = 60;

class History : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(env_.profile());
    printer_ = SimulatorProcess::startQuick("127.0.0.2:0");
    ASSERT_TRUE(printer_);
  }

  // The run names this fixture's printer with -d and runs with this test's root as its working
  // directory. The two JEXCOMM variables are added to whatever variables the caller passed.
  ProgramRun updateThePrinter(e2e::Environment environment = {}) {
    environment.emplace("JEXCOMM_SCAN", std::nullopt);
    environment.emplace("JEXCOMM_DEVICES", "");
    return e2e::runProgram(FAULT_PROGRAM, {"-m", "2", "-d", printer_->endpoint()}, environment, env_.root(), kHangSeconds,
                           env_.root());
  }

  // Lists every attempt recorded in the history file. When opening or listing fails, the history's
  // message (narrowed one wide character at a time) becomes a test failure, and whatever was found
  // so far, possibly nothing, is returned.
  std::vector<history::Attempt> attempts() {
    std::wstring error;
    std::vector<history::Attempt> found;
    auto history = history::UpdateHistory::open(historyFile().wstring(), false, error);
    if (history == nullptr || !history->list({}, found, error)) ADD_FAILURE() << std::string(error.begin(), error.end());
    return found;
  }

  fs::path historyFile() const { return env_.profile() / "JEXhistory.db"; }

  testing_env::TestEnvironment env_;
  std::unique_ptr<SimulatorProcess> printer_;
};

// ALLUSERSPROFILE names a symlink to the profile directory. The run must print no warning at all
// and leave exactly one attempt, marked Updated, in the file behind the link.
TEST_F(History, AProfileDirectoryReachedThroughALinkKeepsTheHistory) {
  fs::create_directory_symlink(env_.profile(), env_.root() / "profile-link");
  const ProgramRun run = updateThePrinter({{"ALLUSERSPROFILE", (env_.root() / "profile-link").string()}});
  EXPECT_EQ(run.exitCode, 0) << describe(run);
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("Warning: ")));
  const auto recorded = attempts();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].outcome, L"Updated");
}

// A history with a trigger that never ends, as the project's tables would have it otherwise:
// refused with one warning, never run, never changed.
TEST_F(History, APlantedHistoryIsRefusedWithOneWarningAndTheUpdateGoesOn) {
  std::wstring error;
  // Creates the history with its own tables first (second argument true here, false where
  // attempts() only reads it), so the attempts table exists for the trigger to attach to.
  ASSERT_NE(history::UpdateHistory::open(historyFile().wstring(), true, error), nullptr);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(historyFile().c_str(), &db), SQLITE_OK);
  // The recursive query has no end condition, so any insert into attempts would never return. Only
  // a program that refuses the file before writing to it ends within the hang bound.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER planted AFTER INSERT ON attempts BEGIN"
                         " WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c; END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // The file's bytes right after planting: each case checks that the file is still exactly these.
  const std::string planted = testing_env::readFile(historyFile());

  const struct {
    const char* name;
    bool foreignOwner;
    std::string reason;
  } cases[] = {
      {"the running user's", false, " holds a schema object that is not the history's own (trigger)"},
      {"another user's", true, " belongs to another user"},
  };
  // The running user's case must come first, because the second case gives the file to another
  // owner and never gives it back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changing a file's owner needs root, so any other user skips this case and says so on
    // standard output.
    if (c.foreignOwner && geteuid() != 0) {
      std::puts("Skipped: giving the history to another user needs root.");
      continue;
    }
    if (c.foreignOwner) {
      // Hands the file to user and group 65534, which are not root, the only user that reaches
      // this line.
      ASSERT_EQ(chown(historyFile().c_str(), 65534, 65534), 0);
    }
    const ProgramRun run = updateThePrinter();
    EXPECT_FALSE(run.hung) << describe(run);
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    const std::string warning = "Warning: the update history could not be opened (" + historyFile().string() + c.reason +
                                "); the updates go on without it.\n";
    EXPECT_THAT(run.output, HasSubstr(warning));
    // If the first and the last "Warning: " start at the same position, the output holds exactly
    // one warning.
    EXPECT_EQ(run.output.find("Warning: "), run.output.rfind("Warning: ")) << run.output;
    EXPECT_EQ(testing_env::readFile(historyFile()), planted);
  }
}

}  // namespace
