#pragma once
// Records every device update attempt of a run in the update history as the run reports it.
// The history never costs an update: a history that cannot be opened or written costs a log
// line each time and one warning per run through `warn`; and the writes run on a thread of their
// own, in the order of the reports, since a database that another process holds is waited for
// (up to its busy time-out) and no update may wait with it. Times are taken when the report
// comes. An attempt that could not be written is kept and written with the next one (tried again
// once the busy time-out has passed since the last try), and once more when the run ends; only
// what still cannot be written then is lost, with the warning.
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Common/JobQueue.h"
#include "program/history/UpdateHistory.h"
#include "program/run/RunObserver.h"

namespace history {

inline constexpr wchar_t kConfirmedLateOutcome[] = L"Updated (confirmed late)";

struct RecorderSettings {
  std::wstring program;  // e.g. "jex -m 2"
  std::wstring model;
  std::wstring packageVersion;
  // The outcome word and, for a failure, its cause, as the mode tells them.
  std::function<std::pair<std::wstring, std::wstring>(const run::DeviceUpdateEnd&)> describe;
  std::function<void(const std::wstring&)> warn;
};

class HistoryRecorder final : public run::RunObserver {
 public:
  // `history` may be null (it could not be opened; `openError` says why).
  HistoryRecorder(std::unique_ptr<UpdateHistory> history, const std::wstring& openError, RecorderSettings settings);

  void deviceStarting(const run::PassDevice& device) override;
  run::PassControl deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;
  void deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;

  ~HistoryRecorder() override;

  // Writes every attempt reported so far, trying once more for those that could not be written
  // before, and waits for it; what still cannot be written is warned about.
  void finish();

 private:
  void failed(const std::wstring& what, const std::wstring& error);
  // The writes' thread: records the attempts not yet written, in order; `last` when there will
  // be no other try.
  void writeUnwritten(bool last);

  std::unique_ptr<UpdateHistory> history_;
  RecorderSettings settings_;
  // The start time of each running device, by its index.
  std::map<int32_t, std::wstring> started_;
  // Used by the writes' thread only: the attempts not yet written, in order, with their
  // device's index; the recorded failures by that index (a late confirmation revises them); and
  // the process clock's tick of the last write that failed, while the history is held.
  std::deque<std::pair<int32_t, Attempt>> unwritten_;
  std::map<int32_t, Attempt> failures_;
  std::optional<uint32_t> heldSince_;
  bool warned_ = false;
  // Last, so that it ends first: the writes still queued run while everything else stands.
  JobQueue writes_;
};

}  // namespace history
