#include "program/history/HistoryRecorder.h"

#include "Common/Logger.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"

namespace history {

HistoryRecorder::HistoryRecorder(std::unique_ptr<UpdateHistory> history, const std::wstring& openError,
                                 RecorderSettings settings)
    : history_(std::move(history)), settings_(std::move(settings)) {
  if (history_ == nullptr) failed(L"opened", openError);
}

HistoryRecorder::~HistoryRecorder() { finish(); }

void HistoryRecorder::finish() {
  if (history_ == nullptr) return;
  writes_.add([this] { writeUnwritten(true); });
  writes_.flush();
}

void HistoryRecorder::writeUnwritten(bool last) {
  if (!last && heldSince_ && platform::clock().tickCount() - *heldSince_ < UpdateHistory::kBusyWaitMs) return;
  while (!unwritten_.empty()) {
    auto& [index, attempt] = unwritten_.front();
    std::wstring error;
    if (!history_->record(attempt, error)) {
      heldSince_ = platform::clock().tickCount();
      logMessage(logNonGuiMode, [&] { return L"Update history busy or failing; attempts kept=" + std::to_wstring(unwritten_.size()); });
      if (!last) return;
      failed(L"written", error + L"; " + std::to_wstring(unwritten_.size()) + L" attempt(s) not recorded");
      unwritten_.clear();
      return;
    }
    heldSince_.reset();
    if (attempt.result != 0) failures_[index] = attempt;
    unwritten_.pop_front();
  }
}

void HistoryRecorder::failed(const std::wstring& what, const std::wstring& error) {
  logMessage(logNonGuiMode, [&] { return L"Update history could not be " + what + L": " + error; });
  if (warned_ || !settings_.warn) return;
  warned_ = true;
  settings_.warn(L"Warning: the update history could not be " + what + L" (" + error + L"); the updates go on without it.");
}

void HistoryRecorder::deviceStarting(const run::PassDevice& device) { started_[device.index] = platform::utcTimestampNow(); }

run::PassControl HistoryRecorder::deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  if (history_ == nullptr) return run::PassControl::kContinue;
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
  writes_.add([this, attempt, index = device.index] {
    unwritten_.emplace_back(index, attempt);
    writeUnwritten(false);
  });
  return run::PassControl::kContinue;
}

void HistoryRecorder::deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  if (history_ == nullptr) return;
  writes_.add([this, index = device.index, result = end.result] {
    const auto confirm = [&](Attempt& attempt) {
      attempt.result = result;
      attempt.outcome = kConfirmedLateOutcome;
      attempt.newVersion = settings_.packageVersion;
      attempt.cause.clear();
    };
    for (auto& [unwrittenIndex, attempt] : unwritten_) {
      if (unwrittenIndex == index) return confirm(attempt);
    }
    auto found = failures_.find(index);
    if (found == failures_.end()) return;
    confirm(found->second);
    std::wstring error;
    if (!history_->revise(found->second, error)) failed(L"written", error);
  });
}

}  // namespace history
