#pragma once
// Records every device update attempt of a run in the update history as the run reports it.
// The history never costs an update: a history that cannot be opened or written costs a log
// line each time and one warning per run through `warn`.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "program/history/UpdateHistory.h"
#include "program/run/RunObserver.h"

namespace jexhistory {

inline constexpr wchar_t kConfirmedLateOutcome[] = L"Updated (confirmed late)";

struct RecorderSettings {
  std::wstring program;  // e.g. "jex -m 2"
  std::wstring model;
  std::wstring packageVersion;
  // The outcome word and, for a failure, its cause, as the mode tells them.
  std::function<std::pair<std::wstring, std::wstring>(const jexrun::DeviceUpdateEnd&)> describe;
  std::function<void(const std::wstring&)> warn;
};

class HistoryRecorder final : public jexrun::RunObserver {
 public:
  // `history` may be null (it could not be opened; `openError` says why).
  HistoryRecorder(std::unique_ptr<UpdateHistory> history, const std::wstring& openError, RecorderSettings settings);

  void searchStarted(bool) override {}
  void entryUnfit(const std::wstring&, const JEXDevice&, int32_t) override {}
  void entryNotFound(const std::wstring&, int32_t) override {}
  void statusLineWanted(const std::wstring&, int32_t) override {}
  void deviceSkipped(const jexrun::PassDevice&) override {}
  void deviceStarting(const jexrun::PassDevice& device) override;
  void deviceProgress(const jexrun::PassDevice&, int32_t) override {}
  jexrun::PassControl deviceFinished(const jexrun::PassDevice& device, const jexrun::DeviceUpdateEnd& end) override;
  void deviceConfirmedLate(const jexrun::PassDevice& device, const jexrun::DeviceUpdateEnd& end) override;
  void passStopped(const std::vector<JEXDevice>&) override {}

 private:
  void failed(const std::wstring& what, const std::wstring& error);

  std::unique_ptr<UpdateHistory> history_;
  RecorderSettings settings_;
  // The start time of each running device, by its index.
  std::map<int32_t, std::wstring> started_;
  // The recorded failures, by the device's index: a late confirmation revises them.
  std::map<int32_t, Attempt> failures_;
  bool warned_ = false;
};

}  // namespace jexhistory
