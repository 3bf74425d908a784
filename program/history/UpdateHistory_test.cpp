// The update history: attempts recorded and listed, several writers at once, a writer killed at
// any moment, and a history that cannot be used costing only a warning.
#include "program/history/UpdateHistory.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/testing/FakeClock.h"
#include "program/history/HistoryRecorder.h"
#include "program/testing/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using history::Attempt;
using history::UpdateHistory;

// Builds a complete attempt for a device and start time; result 0 gives a success (new version
// equal to the package version, outcome "Updated", no cause), and any other result gives a failure
// with no new version, outcome "Failed" and cause "no answer". For example, attempt(L"PRN2", t,
// 14) yields outcome "Failed" and an empty newVersion. Started and ended are the same time.
Attempt attempt(const std::wstring& device, const std::wstring& started, int32_t result = 0) {
  Attempt a;
  a.device = device;
  a.address = L"127.0.0.2";
  a.model = L"Talvern Q300-R400 Series";
  a.oldVersion = L"M612_V061511_00";
  a.packageVersion = L"M612_V082511_00";
  a.newVersion = result == 0 ? a.packageVersion : L"";
  a.result = result;
  a.outcome = result == 0 ? L"Updated" : L"Failed";
  a.cause = result == 0 ? L"" : L"no answer";
  a.started = started;
  a.ended = started;
  a.program = L"jex -m 2";
  return a;
}

// Each test gets its own TestEnvironment, with the database path inside its root; path is a plain
// member so a test can point it elsewhere before calling open().
class History : public ::testing::Test {
 protected:
  // Opens the database at the current path; a null result is reported with the error text,
  // narrowed one character at a time, but still returned.
  std::unique_ptr<UpdateHistory> open(bool forWriting = true) {
    std::wstring error;
    auto history = UpdateHistory::open(path.wstring(), forWriting, error);
    EXPECT_NE(history, nullptr) << std::string(error.begin(), error.end());
    return history;
  }

  // Reads the whole history, oldest first, through a fresh read-only handle; the empty filter
  // passes every device and every time, and the handle is destroyed at the end of the statement.
  std::vector<Attempt> all() {
    std::vector<Attempt> attempts;
    std::wstring error;
    EXPECT_TRUE(open(false)->list({}, attempts, error));
    return attempts;
  }

  // A child process that records `count` attempts (forever when 0) and ends.
  pid_t writer(const std::wstring& device, int count) {
    // After fork the parent only gets the child's pid back; the child opens its own handle and
    // ends with _exit, so the copied fixture's destructors never run in the child. Exit 2 means
    // open failed, 3 means a record failed, 0 means all were recorded.
    const pid_t child = ::fork();
    if (child != 0) return child;
    std::wstring error;
    auto history = UpdateHistory::open(path.wstring(), true, error);
    if (history == nullptr) ::_exit(2);
    // A count of 0 never ends the loop, so such a writer runs until it is killed. The fraction of
    // the start time cycles through 100 + i % 900: i = 0 gives ".100Z", i = 899 gives ".999Z", and
    // i = 900 gives ".100Z" again, so start times repeat.
    for (int i = 0; count == 0 || i < count; ++i) {
      Attempt a = attempt(device, L"2026-05-04T10:00:00." + std::to_wstring(100 + i % 900) + L"Z");
      if (!history->record(a, error)) ::_exit(3);
    }
    ::_exit(0);
  }

  testing_env::TestEnvironment env;
  fs::path path = env.root() / "JEXhistory.db";
};

// The second attempt is recorded as a failure (result 14) and then revised into a success, while
// the other two stay successes.
TEST_F(History, RecordsListsAndRevisesAttempts) {
  auto history = open();
  Attempt first = attempt(L"PRN1", L"2026-05-03T23:59:59.000Z");
  Attempt second = attempt(L"PRN2", L"2026-05-04T08:00:00.000Z", 14);
  Attempt third = attempt(L"PRN1", L"2026-05-04T09:00:00.000Z");
  std::wstring error;
  ASSERT_TRUE(history->record(first, error));
  ASSERT_TRUE(history->record(second, error));
  ASSERT_TRUE(history->record(third, error));
  // record sets each id, and the later revise finds its row through that id.
  EXPECT_NE(first.id, second.id);

  // The revised fields are exactly those that revise rewrites; the id set by record above stays in
  // place.
  second.result = 0;
  second.outcome = L"Updated (confirmed late)";
  second.newVersion = L"M612_V082511_00";
  second.cause = L"";
  ASSERT_TRUE(history->revise(second, error));

  // Each case pairs a filter with the devices expected, oldest first. The address matches every
  // attempt because the helper gives all of them the same one. The since prefix drops the first
  // attempt, which starts on the day before. The later since value with PRN1 leaves only the third
  // attempt. An unknown name among known ones adds nothing and does not change the order, and on
  // its own it yields nothing.
  const struct {
    history::Filter filter;
    std::vector<std::wstring> devices;
  } cases[] = {
      {{}, {L"PRN1", L"PRN2", L"PRN1"}},
      {{{L"PRN1"}, L""}, {L"PRN1", L"PRN1"}},
      {{{L"127.0.0.2"}, L""}, {L"PRN1", L"PRN2", L"PRN1"}},
      {{{}, L"2026-05-04"}, {L"PRN2", L"PRN1"}},
      {{{L"PRN1"}, L"2026-05-04T08:30"}, {L"PRN1"}},
      {{{L"PRN2", L"NOPE", L"PRN1"}, L"2026-05-04"}, {L"PRN2", L"PRN1"}},
      {{{L"NOPE"}, L""}, {}},
  };
  for (const auto& c : cases) {
    std::vector<Attempt> found;
    // Every case reads through a new read-only handle while the writing handle stays open.
    ASSERT_TRUE(open(false)->list(c.filter, found, error));
    std::vector<std::wstring> devices;
    for (const Attempt& a : found) devices.push_back(a.device);
    EXPECT_EQ(devices, c.devices);
  }
  // Index 1 is the second attempt by start time, so these checks show that the revised fields were
  // kept and that revise left program alone.
  const std::vector<Attempt> attempts = all();
  EXPECT_EQ(attempts[1].outcome, L"Updated (confirmed late)");
  EXPECT_EQ(attempts[1].result, 0);
  EXPECT_EQ(attempts[1].newVersion, L"M612_V082511_00");
  EXPECT_EQ(attempts[1].program, L"jex -m 2");
  EXPECT_EQ(attempts[0].started, L"2026-05-03T23:59:59.000Z");
}

// The first open() creates the database before any fork, so the children open one that already
// exists. Three processes then record 200 attempts each at once, and 3 × 200 = 600 rows show that
// no attempt was lost while one writer waited for another's transaction.
TEST_F(History, SeveralRunsWriteAtOnce) {
  open();
  const pid_t writers[] = {writer(L"A", 200), writer(L"B", 200), writer(L"C", 200)};
  for (const pid_t child : writers) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child passes only by exiting normally with 0, that is, after recording all of its
    // attempts.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(all().size(), 600u);
}

// Eight rounds each kill an endless writer at a random moment. The fixed seed 7 makes the delays
// the same on every run.
TEST_F(History, AWriterKilledAtAnyMomentLeavesWholeAttempts) {
  open();
  std::mt19937 random(7);
  for (int round = 0; round < 8; ++round) {
    const pid_t child = writer(L"PRN" + std::to_wstring(round), 0);
    // Waits between 2000 and 30000 microseconds, so a writer can be killed before its first record
    // or in the middle of one.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 30000)(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  // A raw SQLite connection runs the integrity check outside UpdateHistory; a single "ok" row
  // means that no kill left the file damaged.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
  // Every row must carry the helper's full success values, and at least one round must have
  // recorded something.
  const std::vector<Attempt> attempts = all();
  EXPECT_FALSE(attempts.empty());
  for (const Attempt& a : attempts) {
    EXPECT_EQ(a.program, L"jex -m 2");
    EXPECT_EQ(a.outcome, L"Updated");
  }
}

// A profile directory reached through a link is an ordinary place for the history; what it
// makes there is private to the user, whatever the umask.
TEST_F(History, ADirectoryReachedThroughALinkHoldsTheHistoryPrivately) {
  // Only the last part of the path is a real file; a directory link on the way is accepted, unlike
  // a link that is itself the database file.
  fs::create_directory(env.root() / "real");
  fs::create_directory_symlink(env.root() / "real", env.root() / "link");
  path = env.root() / "link" / "JEXhistory.db";
  // With umask 0, files made with default modes would be open to everyone, so the 0600 checks
  // below show that open sets the permissions itself. The umask is restored right after.
  const mode_t previous = ::umask(0);
  auto history = open();
  ::umask(previous);
  ASSERT_NE(history, nullptr);
  Attempt a = attempt(L"PRN1", L"2026-05-04T10:00:00.000Z");
  std::wstring error;
  EXPECT_TRUE(history->record(a, error)) << std::string(error.begin(), error.end());
  EXPECT_EQ(all().size(), 1u);
  // The database and both side files are checked through the real directory, so the check does not
  // depend on the link.
  for (const char* name : {"JEXhistory.db", "JEXhistory.db-wal", "JEXhistory.db-shm"}) {
    EXPECT_EQ(fs::status(env.root() / "real" / name).permissions(), fs::perms(0600)) << name;
  }
}

// In a directory that every user may write, another user who tries to read the history leaves
// nothing of theirs beside it, so its keeper goes on using it.
TEST_F(History, AReaderOfAnotherUserLeavesNothingBesideTheHistory) {
  // Changing to another user needs root, so without it the test is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "reading as another user needs root";
  // A sticky directory that everyone may write, standing in for a shared profile directory.
  fs::permissions(env.root(), fs::perms::all | fs::perms::sticky_bit);
  {
    auto history = open();
    Attempt a = attempt(L"PRN1", L"2026-05-04T10:00:00.000Z");
    std::wstring error;
    ASSERT_TRUE(history->record(a, error));
  }
  // The child sets the group before the user, because once it has given up root it can no longer
  // change its group. It exits 0 only if the open is refused with exactly "<path>: Permission
  // denied".
  const pid_t reader = ::fork();
  if (reader == 0) {
    std::wstring error;
    const bool refused = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                         UpdateHistory::open(path.wstring(), false, error) == nullptr &&
                         error == path.wstring() + L": Permission denied";
    ::_exit(refused ? 0 : 1);
  }
  int status = -1;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // The refused reader created neither side file, so the owner's later open finds none that belong
  // to another user.
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
  EXPECT_FALSE(fs::exists(path.string() + "-shm"));
  EXPECT_EQ(all().size(), 1u);
}

// A history that someone else could have planted or changed is refused, for writing and for
// reading, and left as it is.
TEST_F(History, AHistoryThatCannotBeTrustedIsRefusedAndLeftAsItIs) {
  // Each planted case first makes a proper history through open(), then changes its schema through
  // a raw SQLite connection that bypasses UpdateHistory's checks; the captured sql is a string
  // literal, so it outlives the lambda.
  const auto plantedObject = [&](const char* sql) {
    return [this, sql] {
      open();
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
      sqlite3_close(db);
    };
  };
  // The expected error is the path followed by reason, so the write-ahead-log case reads
  // "<path>-wal is a symbolic link".
  const struct {
    const char* name;
    std::function<void()> plant;
    std::string reason;
  } cases[] = {
      {"a trigger that turns failures into successes",
       plantedObject("CREATE TRIGGER planted AFTER INSERT ON attempts BEGIN"
                     " UPDATE attempts SET outcome = 'Updated', result = 0 WHERE id = new.id; END;"),
       " holds a schema object that is not the history's own (trigger)"},
      {"a view that never ends",
       plantedObject("CREATE VIEW planted AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c;"),
       " holds a schema object that is not the history's own (view)"},
      {"an index of its own", plantedObject("DROP INDEX attempts_device; CREATE INDEX attempts_device ON attempts(outcome);"),
       " holds a schema object that is not the history's own (index)"},
      {"a history that others may write", [&] { open(); fs::permissions(path, fs::perms::others_write, fs::perm_options::add); },
       " may be written by other users"},
      {"a link to a history",
       [&] {
         // path briefly points at elsewhere.db so that open() creates the real history there, then
         // is restored so the link takes its name.
         const fs::path real = path;
         path = env.root() / "elsewhere.db";
         open();
         path = real;
         fs::create_symlink(env.root() / "elsewhere.db", path);
       },
       " is a symbolic link"},
      {"a write-ahead log that is a link",
       [&] {
         open();
         // The link's target is an ordinary text file, so only the check on links, not the
         // content, can refuse it.
         std::ofstream(env.root() / "elsewhere") << "kept";
         fs::create_symlink(env.root() / "elsewhere", path.string() + "-wal");
       },
       "-wal is a symbolic link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes every file any case may leave, so each case plants into a clean root.
    for (const char* name : {"JEXhistory.db", "JEXhistory.db-wal", "JEXhistory.db-shm", "elsewhere.db", "elsewhere"}) {
      fs::remove(env.root() / name);
    }
    c.plant();
    // readFile follows a link to its target, so the comparison below shows that neither refusal
    // changed what the history holds.
    const std::string before = testing_env::readFile(path);
    for (const bool forWriting : {true, false}) {
      std::wstring error;
      // Both modes must refuse with the same message.
      EXPECT_EQ(UpdateHistory::open(path.wstring(), forWriting, error), nullptr);
      EXPECT_EQ(std::string(error.begin(), error.end()), path.string() + c.reason);
    }
    EXPECT_EQ(testing_env::readFile(path), before);
  }
}

// Handing the file to user and group 65534 needs root; the message names no other owner.
TEST_F(History, AHistoryOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the history to another user needs root";
  open();
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  std::wstring error;
  EXPECT_EQ(UpdateHistory::open(path.wstring(), true, error), nullptr);
  EXPECT_EQ(std::string(error.begin(), error.end()), path.string() + " belongs to another user");
}

// A text file in place of the database makes open fail with some error, which is then given to a
// recorder that has no history.
TEST_F(History, AHistoryThatCannotBeUsedCostsOneWarningAndNoUpdate) {
  std::ofstream(path) << "this is not a database, it is a text file that happens to be long enough\n";
  std::wstring error;
  EXPECT_EQ(UpdateHistory::open(path.wstring(), true, error), nullptr);
  EXPECT_FALSE(error.empty());

  std::vector<std::wstring> warnings;
  history::RecorderSettings settings;
  settings.program = L"jex -m 2";
  // Every device end is described as "Updated" with no cause, so the recorder has an attempt it
  // would write.
  settings.describe = [](const run::DeviceUpdateEnd&) { return std::make_pair(std::wstring(L"Updated"), std::wstring()); };
  settings.warn = [&](const std::wstring& text) { warnings.push_back(text); };
  // Two devices pass through the recorder with no history; each run goes on with kContinue, and
  // only one warning is given across both.
  history::HistoryRecorder recorder(nullptr, error, settings);
  run::PassDevice device;
  for (int i = 0; i < 2; ++i) {
    recorder.deviceStarting(device);
    EXPECT_EQ(recorder.deviceFinished(device, {}), run::PassControl::kContinue);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(L"Warning: the update history could not be opened (", 0), 0u);

  // A history that another run keeps locked: the write waits its time (virtual here) and gives up.
  fs::remove(path);
  warnings.clear();
  history::HistoryRecorder writing(open(), L"", settings);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // An exclusive transaction on a separate connection holds the lock, so the recorder's write
  // cannot get in.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  // The fake clock is installed before the write, so the busy wait uses its virtual ticks; an
  // advance of at least kBusyWaitMs shows that the write waited its full time before giving up.
  platform::FakeClock clock;
  platform::ScopedClock scopedClock(clock);
  const uint32_t before = clock.tickCount();
  writing.deviceStarting(device);
  writing.deviceFinished(device, {});
  writing.finish();
  EXPECT_GE(clock.tickCount() - before, UpdateHistory::kBusyWaitMs);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(L"Warning: the update history could not be written (", 0), 0u);
  // Releases the lock and closes the connection that held it.
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

}  // namespace
