#include "NoGuiUpdateMode/ConsoleReport.h"

#include <algorithm>
#include <limits>

#include "Common/ResultCodes.h"
#include "NoGuiUpdateMode/DeviceListing.h"
#include "NoGuiUpdateMode/Table.h"
#include "NoGuiUpdateMode/Verdicts.h"
#include "Updater/IUpdater.h"
#include "program/status/StatusMessenger.h"
#include "program/run/DeviceName.h"

namespace nogui {

void ConsoleReport::runStarted(JEXOptions&, const ModeOptions&, const std::wstring&) {
  console_.writeLine(L"Package firmware: " + versionText(packageVersion_));
}

void ConsoleReport::noDeviceFound(int32_t) { console_.writeLine(L"No compatible device was found."); }

void ConsoleReport::devicesFound(JEXOptions& options, IUpdater& updater, bool listOnly) {
  if (listOnly) listDevices(options, updater, console_, packageVersion_);
}

void ConsoleReport::runEnded(int32_t, bool afterUpdates) {
  if (afterUpdates) printSummary();
}

void ConsoleReport::searchStarted(bool forEntries) {
  console_.writeLine(forEntries ? L"Looking for the devices named on the command line..." : L"Looking for compatible devices...");
}

void ConsoleReport::entryUnfit(const std::wstring& entry, const JEXDevice& device, int32_t status) {
  console_.writeLine(entry + L": " + unfitText(status) + L".");
  outcomes_.push_back({entry, device.getCurrVer(), device.getCurrVer(), L"Does not fit the package"});
}

void ConsoleReport::entryNotFound(const std::wstring& entry, int32_t code) {
  console_.writeLine(entry + L": " + notFoundText(code) + L".");
  outcomes_.push_back({entry, L"-", L"-", L"Not found"});
}

void ConsoleReport::statusLineWanted(const std::wstring& device, int32_t code) {
  if (messenger_ != nullptr) messenger_->displayStatus(printable(device), 1, code, nullptr);
}

void ConsoleReport::deviceSkipped(const run::PassDevice& device) {
  if (fleet_ != nullptr) {
    fleet_->tell(device.shownName, L"Skipped: already up to date (" + versions(device.oldVersion) + L").");
  } else {
    announce(device, device.oldVersion);
    console_.writeLine(L"  Skipped: already up to date.");
  }
  outcomes_.push_back({device.shownName, versionText(device.oldVersion), versionText(device.oldVersion),
                       L"Up to date, not updated", device.index});
}

void ConsoleReport::deviceStarting(const run::PassDevice& device) {
  if (fleet_ != nullptr) {
    fleet_->started(device.index, device.shownName,
                    L"Device " + std::to_wstring(device.index + 1) + L" of " + std::to_wstring(device.count) +
                        L" started (" + versions(device.oldVersion) + L")");
    return;
  }
  announce(device, device.oldVersion);
  progress_ = std::make_unique<ProgressDisplay>(console_);
}

void ConsoleReport::deviceProgress(const run::PassDevice& device, int32_t percent) {
  if (fleet_ != nullptr) {
    fleet_->progress(device.index, percent);
  } else if (progress_ != nullptr) {
    progress_->report(percent);
  }
}

run::PassControl ConsoleReport::deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  uint32_t elapsed = 0;
  if (progress_ != nullptr) {
    progress_->finish(end.result == result::kSuccess);
    elapsed = progress_->elapsedMs();
    progress_.reset();
  }
  const Verdict verdict = verdictFor(end);
  const std::wstring& line = verdict.line;
  // The cause of a failure follows the time; the two other verdicts say theirs in the line.
  const std::wstring cause = end.result == result::kLastDeviceFailed && !verdict.cause.empty() ? L": " + verdict.cause : L"";
  const auto withTime = [&](uint32_t ms) {
    return line + (end.result == result::kSuccess ? L" in " + elapsedText(ms) : L" (after " + elapsedText(ms) + L")") +
           cause + L".";
  };
  if (fleet_ != nullptr) {
    // The time is known once the display lets the device go; the line is told with it.
    elapsed = fleet_->finished(device.index, [&](uint32_t ms) { return withTime(ms); });
  } else {
    console_.writeLine(L"  " + withTime(elapsed));
  }
  // Nothing was sent to a device whose revision was refused or that did not answer.
  const std::wstring newVersion = end.result == result::kSuccess            ? versionText(packageVersion_)
                                  : end.result == result::kLastDeviceFailed ? L"not confirmed"
                                                                            : versionText(device.oldVersion);
  outcomes_.push_back({device.shownName, versionText(device.oldVersion), newVersion,
                       cause.empty() ? verdict.outcome : verdict.outcome + cause, device.index});
  return run::PassControl::kContinue;
}

void ConsoleReport::lateCheckWaiting(size_t devices, uint32_t waitMs) {
  console_.writeLine(std::wstring(devices == 1 ? L"1 device" : std::to_wstring(devices) + L" devices") +
                     L" that did not confirm the update in time will be asked again in " + elapsedText(waitMs) + L".");
}

void ConsoleReport::deviceConfirmedLate(const run::PassDevice& device, const run::DeviceUpdateEnd&) {
  const std::wstring text = L"Updated (confirmed late): now reports " + versionText(packageVersion_) + L".";
  if (fleet_ != nullptr) {
    fleet_->tell(device.shownName, text);
  } else {
    console_.writeLine(device.shownName + L": " + text);
  }
  for (Outcome& o : outcomes_) {
    if (o.order != device.index) continue;
    o.newVersion = versionText(packageVersion_);
    o.outcome = L"Updated (confirmed late)";
  }
}

void ConsoleReport::passStopped(const std::vector<JEXDevice>& notAttempted) {
  for (const JEXDevice& device : notAttempted) {
    outcomes_.push_back({run::displayName(device), versionText(device.getCurrVer()), versionText(device.getCurrVer()),
                         L"Not attempted (interrupted)", std::numeric_limits<int32_t>::max()});
  }
  const size_t left = notAttempted.size();
  console_.writeLine(L"Stopped after the interrupt: " + std::to_wstring(left) +
                     (left == 1 ? L" device was" : L" devices were") + L" not attempted.");
}

void ConsoleReport::printSummary() {
  if (outcomes_.empty()) return;
  std::stable_sort(outcomes_.begin(), outcomes_.end(), [](const Outcome& a, const Outcome& b) { return a.order < b.order; });
  std::vector<TableRow> rows;
  for (const Outcome& o : outcomes_) rows.push_back({o.device, o.oldVersion, o.newVersion, o.outcome});
  console_.writeLine(L"Summary:");
  printTable(console_, {L"Device", L"Old version", L"New version", L"Outcome"}, rows);
}

std::wstring ConsoleReport::versions(const std::wstring& version) const {
  return L"firmware " + versionText(version) + L", package " + versionText(packageVersion_);
}

void ConsoleReport::announce(const run::PassDevice& device, const std::wstring& version) {
  console_.writeLine(L"Device " + std::to_wstring(device.index + 1) + L" of " + std::to_wstring(device.count) + L": " +
                     device.shownName + L" (" + versions(version) + L")");
}

}  // namespace nogui
