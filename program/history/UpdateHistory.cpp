#include "program/history/UpdateHistory.h"

#include <sqlite3.h>

#include <cerrno>
#include <set>
#include <tuple>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/Text.h"

namespace history {

namespace {

constexpr uint32_t kBusyPollMs = 20;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS attempts ("
    " id INTEGER PRIMARY KEY,"
    " device TEXT NOT NULL, address TEXT NOT NULL, model TEXT NOT NULL,"
    " old_version TEXT NOT NULL, package_version TEXT NOT NULL, new_version TEXT NOT NULL,"
    " result INTEGER NOT NULL, outcome TEXT NOT NULL, cause TEXT NOT NULL,"
    " started TEXT NOT NULL, ended TEXT NOT NULL, program TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS attempts_device ON attempts(device);"
    "CREATE INDEX IF NOT EXISTS attempts_started ON attempts(started);";

// Private to its keeper, whatever the umask: SQLite makes its write-ahead log and that log's index
// as whoever opens the database first, so a reader of another user would leave files of theirs
// beside it, and the keeper would have to refuse the history from then on.
constexpr uint32_t kDatabasePermissions = 0600;

std::wstring describe(sqlite3* db) { return platform::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : "out of memory"); }

std::wstring systemText(int code) { return platform::systemMessage(code).value_or(L"error " + std::to_wstring(code)); }

// The history usually lies in a directory that every user may write: the database and the two
// files that SQLite keeps beside it (its write-ahead log and that log's index, whose pages it
// reads as the database's own) are used only when nobody else could have planted or changed them.
bool checkFiles(const std::wstring& path, std::wstring& error) {
  for (const wchar_t* suffix : {L"", L"-wal", L"-shm"}) {
    const int code = platform::checkTrustedFile(path + suffix);
    if (code == 0 || code == ENOENT) continue;
    const std::wstring reason = code == ELOOP    ? L"is a symbolic link"
                                : code == EINVAL ? L"is not a regular file"
                                : code == EMLINK ? L"has another name (a hard link)"
                                : code == EPERM  ? L"belongs to another user"
                                : code == EACCES ? L"may be written by other users"
                                                 : L"cannot be checked: " + systemText(code);
    error = path + suffix + L" " + reason;
    return false;
  }
  return true;
}

// Nothing that a database file holds runs as code: no triggers, no views, no functions
// called from its schema, and no writing to the schema itself.
bool configureDefensively(sqlite3* db, std::wstring& error) {
  const std::pair<int, int> settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                          {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                          {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                          {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
  for (const auto& [option, value] : settings) {
    if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK) {
      error = describe(db);
      return false;
    }
  }
  return true;
}

// Another run holds the write lock: wait in short turns of the process's clock, up to kBusyWaitMs.
int waitWhileBusy(void*, int turns) {
  if (static_cast<uint32_t>(turns) * kBusyPollMs >= UpdateHistory::kBusyWaitMs) return 0;
  platform::clock().sleep(kBusyPollMs);
  return 1;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  Statement& text(int position, const std::wstring& value) {
    const std::string bytes = platform::toUtf8(value);
    ok_ = ok_ && sqlite3_bind_text(statement_, position, bytes.c_str(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& number(int position, int64_t value) {
    ok_ = ok_ && sqlite3_bind_int64(statement_, position, value) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
  std::wstring textAt(int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes != nullptr ? platform::fromUtf8(bytes) : L"";
  }
  int64_t numberAt(int column) { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool ok_ = false;
};

// A table, index, view or trigger of a database: its type, name and the statement that made it.
using SchemaObject = std::tuple<std::wstring, std::wstring, std::wstring>;

bool readSchema(sqlite3* db, std::set<SchemaObject>& objects) {
  Statement query(db, "SELECT type, name, sql FROM sqlite_schema;");
  int status;
  while ((status = query.step()) == SQLITE_ROW) objects.emplace(query.textAt(0), query.textAt(1), query.textAt(2));
  return status == SQLITE_DONE;
}

// The objects that kSchema makes, as SQLite keeps them.
const std::set<SchemaObject>& ownObjects() {
  static const std::set<SchemaObject> objects = [] {
    std::set<SchemaObject> made;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) == SQLITE_OK && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK) {
      readSchema(db, made);
    }
    sqlite3_close(db);
    return made;
  }();
  return objects;
}

enum class SchemaCheck { kOwn, kForeign, kUnreadable };

// Whether the database holds the history's own tables and indexes and nothing else (or nothing
// yet): anything another hand added could change what is recorded or keep a run busy for good.
SchemaCheck checkSchema(sqlite3* db, const std::wstring& path, std::wstring& error) {
  std::set<SchemaObject> objects;
  if (!readSchema(db, objects)) {
    error = describe(db);
    return SchemaCheck::kUnreadable;
  }
  for (const SchemaObject& object : objects) {
    if (ownObjects().count(object) != 0) continue;
    const std::wstring& type = std::get<0>(object);
    const bool known = type == L"table" || type == L"index" || type == L"view" || type == L"trigger";
    error = path + L" holds a schema object that is not the history's own (" + (known ? type : L"unknown") + L")";
    return SchemaCheck::kForeign;
  }
  return SchemaCheck::kOwn;
}

}  // namespace

std::optional<std::wstring> UpdateHistory::defaultPath() {
  const std::optional<std::wstring> profile = platform::getEnvironmentVariable(L"ALLUSERSPROFILE");
  if (!profile) return std::nullopt;
  return *profile + (profile->ends_with(L"/") ? L"" : L"/") + L"JEXhistory.db";
}

std::unique_ptr<UpdateHistory> UpdateHistory::open(const std::wstring& path, bool forWriting, std::wstring& error) {
  if (!checkFiles(path, error)) return nullptr;
  if (forWriting && platform::checkTrustedFile(path) == ENOENT) {
    const int created = platform::createEmptyFile(path, kDatabasePermissions);
    if (created != 0 && created != EEXIST) {
      error = path + L": " + systemText(created);
      return nullptr;
    }
    if (!checkFiles(path, error)) return nullptr;
  }
  // SQLite's own message for a file that cannot be read says neither which file nor why.
  if (const int readable = forWriting ? 0 : platform::checkReadable(path)) {
    error = path + L": " + systemText(readable);
    return nullptr;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(platform::toUtf8(path).c_str(), &db, forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK) {
    error = describe(db);
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<UpdateHistory> history(new UpdateHistory(db));
  if (!configureDefensively(db, error)) return nullptr;
  sqlite3_busy_handler(db, waitWhileBusy, nullptr);
  if (forWriting) {
    // The log of the write-ahead mode lets readers and one writer work at once; a transaction
    // that did not reach its commit is rolled back when the database is next opened.
    // Two runs that make the database at once can find it busy while the other switches its
    // mode, without the busy handler being asked: the set-up is tried again for a while.
    bool ready = false;
    for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
      const SchemaCheck schema = checkSchema(db, path, error);
      if (schema == SchemaCheck::kForeign) return nullptr;
      ready = schema == SchemaCheck::kOwn && history->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) &&
              history->execute(kSchema, error);
      const int code = sqlite3_errcode(db) & 0xFF;
      if (!ready && code != SQLITE_BUSY && code != SQLITE_LOCKED) return nullptr;
      if (!ready) platform::clock().sleep(20);
    }
    if (!ready) return nullptr;
  } else if (checkSchema(db, path, error) != SchemaCheck::kOwn || !history->execute("SELECT count(*) FROM attempts;", error)) {
    return nullptr;
  }
  // Another user may have put a file of theirs in place of the write-ahead log or its index
  // while the database was being opened.
  if (!checkFiles(path, error)) return nullptr;
  return history;
}

UpdateHistory::~UpdateHistory() { sqlite3_close(db_); }

bool UpdateHistory::execute(const char* sql, std::wstring& error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = platform::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db_));
  sqlite3_free(message);
  return false;
}

bool UpdateHistory::record(Attempt& attempt, std::wstring& error) {
  Statement insert(db_,
                   "INSERT INTO attempts (device, address, model, old_version, package_version, new_version, result,"
                   " outcome, cause, started, ended, program) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);");
  insert.text(1, attempt.device).text(2, attempt.address).text(3, attempt.model).text(4, attempt.oldVersion);
  insert.text(5, attempt.packageVersion).text(6, attempt.newVersion).number(7, attempt.result).text(8, attempt.outcome);
  insert.text(9, attempt.cause).text(10, attempt.started).text(11, attempt.ended).text(12, attempt.program);
  // One statement outside an explicit transaction is a transaction of its own.
  if (insert.step() != SQLITE_DONE) {
    error = describe(db_);
    return false;
  }
  attempt.id = sqlite3_last_insert_rowid(db_);
  return true;
}

bool UpdateHistory::revise(const Attempt& attempt, std::wstring& error) {
  Statement update(db_, "UPDATE attempts SET result = ?1, outcome = ?2, new_version = ?3, cause = ?4 WHERE id = ?5;");
  update.number(1, attempt.result).text(2, attempt.outcome).text(3, attempt.newVersion).text(4, attempt.cause);
  update.number(5, attempt.id);
  if (update.step() != SQLITE_DONE) {
    error = describe(db_);
    return false;
  }
  return true;
}

bool UpdateHistory::list(const Filter& filter, std::vector<Attempt>& attempts, std::wstring& error) {
  std::string sql =
      "SELECT id, device, address, model, old_version, package_version, new_version, result, outcome,"
      " cause, started, ended, program FROM attempts WHERE started >= ?1";
  if (!filter.devices.empty()) {
    std::string places;
    for (size_t i = 0; i < filter.devices.size(); ++i) places += (i == 0 ? "?" : ", ?") + std::to_string(i + 2);
    sql += " AND (device IN (" + places + ") OR address IN (" + places + "))";
  }
  Statement query(db_, (sql + " ORDER BY started, id;").c_str());
  query.text(1, filter.since);
  for (size_t i = 0; i < filter.devices.size(); ++i) query.text(static_cast<int>(i + 2), filter.devices[i]);
  int status;
  while ((status = query.step()) == SQLITE_ROW) {
    Attempt a;
    a.id = query.numberAt(0);
    a.device = query.textAt(1);
    a.address = query.textAt(2);
    a.model = query.textAt(3);
    a.oldVersion = query.textAt(4);
    a.packageVersion = query.textAt(5);
    a.newVersion = query.textAt(6);
    a.result = static_cast<int32_t>(query.numberAt(7));
    a.outcome = query.textAt(8);
    a.cause = query.textAt(9);
    a.started = query.textAt(10);
    a.ended = query.textAt(11);
    a.program = query.textAt(12);
    attempts.push_back(std::move(a));
  }
  if (status != SQLITE_DONE) {
    error = describe(db_);
    return false;
  }
  return true;
}

}  // namespace history
