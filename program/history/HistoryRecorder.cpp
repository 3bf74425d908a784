#include "program/history/HistoryRecorder.h"

#include "Common/Logger.h"
#include "platform/WallClock.h"

namespace jexhistory {

HistoryRecorder::HistoryRecorder(std::unique_ptr<UpdateHistory> history, const std::wstring& openError,
                                 RecorderSettings settings)
    : history_(std::move(history)), settings_(std::move(settings)) {
  if (history_ == nullptr) failed(L"opened", openError);
}

void HistoryRecorder::failed(const std::wstring& what, const std::wstring& error) {
  logMessage(logNonGuiMode, [&] { return L"Update history could not be " + what + L": " + error; });
  if (warned_ || !settings_.warn) return;
  warned_ = true;
  settings_.warn(L"Warning: the update history could not be " + what + L" (" + error + L"); the updates go on without it.");
}

void HistoryRecorder::deviceStarting(const jexrun::PassDevice& device) { started_[device.index] = platform::utcTimestampNow(); }

jexrun::PassControl HistoryRecorder::deviceFinished(const jexrun::PassDevice& device, const jexrun::DeviceUpdateEnd& end) {
  if (history_ == nullptr) return jexrun::PassControl::kContinue;
  Attempt attempt;
  attempt.device = device.shownName;
  attempt.address = device.device.getIPAddress();
  attempt.model = settings_.model;
  attempt.oldVersion = device.oldVersion;
  attempt.packageVersion = settings_.packageVersion;
  attempt.newVersion = end.result == 0 ? settings_.packageVersion : L"";
  attempt.result = end.result;
  std::tie(attempt.outcome, attempt.cause) = settings_.describe(end);
  attempt.started = started_[device.index];
  attempt.ended = platform::utcTimestampNow();
  attempt.program = settings_.program;
  started_.erase(device.index);
  std::wstring error;
  if (!history_->record(attempt, error)) {
    failed(L"written", error);
  } else if (end.result != 0) {
    failures_[device.index] = attempt;
  }
  return jexrun::PassControl::kContinue;
}

void HistoryRecorder::deviceConfirmedLate(const jexrun::PassDevice& device, const jexrun::DeviceUpdateEnd& end) {
  auto found = failures_.find(device.index);
  if (history_ == nullptr || found == failures_.end()) return;
  Attempt& attempt = found->second;
  attempt.result = end.result;
  attempt.outcome = kConfirmedLateOutcome;
  attempt.newVersion = settings_.packageVersion;
  attempt.cause.clear();
  std::wstring error;
  if (!history_->revise(attempt, error)) failed(L"written", error);
}

}  // namespace jexhistory
