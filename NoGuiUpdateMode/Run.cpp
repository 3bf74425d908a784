#include "NoGuiUpdateMode/Run.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/CIniReader.h"
#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "Common/StandardOutput.h"
#include "NoGuiUpdateMode/ConsoleReport.h"
#include "NoGuiUpdateMode/FleetDisplay.h"
#include "NoGuiUpdateMode/JsonReport.h"
#include "NoGuiUpdateMode/RunSignals.h"
#include "NoGuiUpdateMode/Verdicts.h"
#include "Updater/IUpdater.h"
#include "platform/Text.h"
#include "program/InstalledVersion.h"
#include "program/history/HistoryRecorder.h"
#include "program/run/DeviceSelection.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/LateReturns.h"
#include "program/run/ObserverFanOut.h"
#include "program/run/SerialObserver.h"
#include "program/run/UpdatePass.h"

namespace nogui {

namespace {

std::wstring packageModel(JEXOptions& options) {
  CIniReader config;
  config.setINIFileName(options.getConfigIniPath());
  for (const wchar_t* key : {L"DriverModelName", L"ModelName"}) {
    const std::vector<std::wstring>& values = config.getKeyValue(key);
    if (!values.empty()) return values.front();
  }
  return L"";
}

// The recorder of this run's attempts; a history that cannot be used is warned about on the
// standard error under "-o json", on the console otherwise.
std::unique_ptr<history::HistoryRecorder> openHistory(const std::wstring& model, const std::wstring& packageVersion,
                                                         bool json, Console& console) {
  std::wstring error = L"the profile directory is not known";
  std::unique_ptr<history::UpdateHistory> history;
  if (const std::optional<std::wstring> path = history::UpdateHistory::defaultPath()) {
    history = history::UpdateHistory::open(*path, true, error);
  }
  history::RecorderSettings settings;
  settings.program = L"jex -m 2";
  settings.model = model;
  settings.packageVersion = packageVersion;
  settings.describe = [](const run::DeviceUpdateEnd& end) {
    const Verdict verdict = verdictFor(end);
    return std::make_pair(verdict.outcome, verdict.cause);
  };
  settings.warn = [json, &console](const std::wstring& text) {
    if (json) {
      std::fputs(platform::toUtf8(printable(text) + L"\n").c_str(), stderr);
    } else {
      console.writeLine(text);
    }
  };
  return std::make_unique<history::HistoryRecorder>(std::move(history), error, std::move(settings));
}

// The report that the run's settings ask for.
std::unique_ptr<RunReport> chooseReport(const RunSettings& settings, Console& console, StatusMessenger* messenger,
                                        const std::wstring& packageVersion, FleetDisplay& fleet) {
  if (settings.mode.json) return std::make_unique<JsonReport>(console, packageVersion);
  return std::make_unique<ConsoleReport>(console, messenger, packageVersion, settings.mode.parallel > 1 ? &fleet : nullptr);
}

// The pass over the devices of the options record, then the second look at those that may have
// come back late; the installed version is recorded.
void updateDevices(run::UpdateRun& run, const RunSettings& settings, run::SerialObserver& reports, RunReport& report,
                   const std::wstring& packageVersion) {
  run::PassEnd passEnd;
  if (settings.mode.parallel > 1) {
    passEnd = run::runParallelPass(run, settings.mode.parallel, settings.moreUpdaters);
  } else {
    run::DirectDeviceUpdate update(run);
    passEnd = run::runUpdatePass(run, update);
  }
  if (settings.mode.checkLateReturns) {
    const auto grace = static_cast<uint32_t>(settings.mode.graceSeconds);
    if (!run.awaitingReturn.empty()) {
      reports.inTurn([&] { report.lateCheckWaiting(run.awaitingReturn.size(), run::lateReturnWaitMs(run, grace)); });
    }
    run::confirmLateReturns(run, passEnd, grace);
  }
  run.trace.logMessage(L"Store version in registry");
  storeInstalledVersion(&run.options, packageVersion);
}

// What a second Ctrl-C has the run tell before the process ends: every running device's end on
// every output, the run's end, the history written.
void endAtOnce(run::SerialObserver& reports, RunReport& report, history::HistoryRecorder* history,
               StandardOutputQueue& output, RecordTrace& trace) {
  run::DeviceUpdateEnd interrupted;
  interrupted.result = result::kLastDeviceFailed;
  interrupted.updateResult = result::kUpdateFailed;
  interrupted.interrupted = true;
  reports.endAtOnce(interrupted, [&] {
    trace.logMessage(L"Ended at once by a second interrupt");
    report.runEnded(result::kLastDeviceFailed, false);
    if (history != nullptr) history->finish();
    output.flush();
  });
}

}  // namespace

int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger,
                          const RunSettings& settings) {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::executeUpdateMode(): "; });
  // First, so that it ends last: everything below writes through it.
  StandardOutputQueue output;
  trace.logMessage(L"Beginning updates...");
  options.clearDeviceList();
  std::wstring packageVersion;
  updater.getPackageVersionString(&options, packageVersion);

  const bool listOnly = options.getListFlag();
  const std::wstring model = packageModel(options);
  FleetDisplay fleet(console);
  const std::unique_ptr<RunReport> report = chooseReport(settings, console, messenger, packageVersion, fleet);
  std::unique_ptr<history::HistoryRecorder> history;
  if (!listOnly) history = openHistory(model, packageVersion, settings.mode.json, console);
  run::ObserverFanOut everyReport(history != nullptr ? std::vector<run::RunObserver*>{report.get(), history.get()}
                                                        : std::vector<run::RunObserver*>{report.get()});
  // Every report, from any thread, one at a time.
  run::SerialObserver reports(everyReport);
  RunSignals signals(console.isTerminal(), settings.mode.json,
                     [&] { endAtOnce(reports, *report, history.get(), output, trace); });
  reports.inTurn([&] { report->runStarted(options, settings.mode, model); });

  run::UpdateRun run{options, updater, reports, trace};
  run.stopRequested = interruptRequested;
  if (!options.getDeviceList().empty()) {
    run::resolveCommandLineDevices(run);
  } else if (!run::addAllCompatibleDevices(run)) {
    trace.logMessage(L"No compatible device found");
    const int32_t nothingFound = listOnly ? result::kSuccess : result::kNameNotFound;
    reports.inTurn([&] { report->noDeviceFound(nothingFound); });
    return nothingFound;
  }
  reports.inTurn([&] { report->devicesFound(options, updater, listOnly); });
  if (!listOnly) updateDevices(run, settings, reports, *report, packageVersion);
  trace.logMessage(L"Updates completed!");
  options.clearDeviceList();
  reports.inTurn([&] { report->runEnded(run.finalResult(), !listOnly); });
  return run.finalResult();
}

}  // namespace nogui
