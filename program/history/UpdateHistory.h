#pragma once
// The update history: one row per device update attempt, in the SQLite database
// "JEXhistory.db" of the profile directory, shared by every run of the user who made it. Each
// attempt is written in one transaction, so a run killed mid-write leaves the attempt whole or
// absent; the database is in write-ahead-log mode and a writer waits (through the process's
// clock) for another run's transaction, so several runs can record at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace history {

struct Attempt {
  int64_t id = 0;  // given when recorded
  std::wstring device;
  std::wstring address;
  std::wstring model;
  std::wstring oldVersion;
  std::wstring packageVersion;
  std::wstring newVersion;  // empty when not known
  int32_t result = 0;
  std::wstring outcome;
  std::wstring cause;  // why it failed, empty when it did not
  std::wstring started;  // UTC, platform/WallClock.h
  std::wstring ended;
  std::wstring program;  // the program and mode that ran it, e.g. "jex -m 2"
};

struct Filter {
  std::vector<std::wstring> devices;  // exact names or addresses, an attempt of any of them passes; none for every device
  std::wstring since;   // attempts started at or after this UTC time (a prefix such as "2026-05-04" will do)
};

class UpdateHistory {
 public:
  // How long a write waits for another run's transaction before it gives up.
  static constexpr uint32_t kBusyWaitMs = 10000;

  // "%ALLUSERSPROFILE%\JEXhistory.db" as a path of this system; nullopt when the profile
  // directory is unknown.
  static std::optional<std::wstring> defaultPath();

  // Opens (for writing: creates when missing, private to the user) the database; null with
  // `error` set when it cannot be used. The profile directory may be shared by every user, so a
  // database is refused when it or a file that SQLite keeps beside it is a link, belongs to
  // another user than the running one or root, or may be written by others, and when its schema
  // holds anything but the history's own tables and indexes. What a database holds never runs
  // as code (no triggers, no views).
  static std::unique_ptr<UpdateHistory> open(const std::wstring& path, bool forWriting, std::wstring& error);

  ~UpdateHistory();
  UpdateHistory(const UpdateHistory&) = delete;
  UpdateHistory& operator=(const UpdateHistory&) = delete;

  // Records the attempt in one transaction and sets its id; false with `error` set otherwise.
  bool record(Attempt& attempt, std::wstring& error);
  // Rewrites the outcome of a recorded attempt (its result, outcome, new version and cause) in
  // one transaction.
  bool revise(const Attempt& attempt, std::wstring& error);
  // The attempts that pass the filter, oldest first; false with `error` set when they cannot be read.
  bool list(const Filter& filter, std::vector<Attempt>& attempts, std::wstring& error);

 private:
  explicit UpdateHistory(sqlite3* db) : db_(db) {}
  bool execute(const char* sql, std::wstring& error);

  sqlite3* db_;
};

}  // namespace history
