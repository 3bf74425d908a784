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
#include "NoGuiUpdateMode/DeviceListing.h"
#include "NoGuiUpdateMode/JsonReport.h"
#include "NoGuiUpdateMode/RunSignals.h"
#include "NoGuiUpdateMode/Verdicts.h"
#include "platform/Text.h"
#include "program/history/HistoryRecorder.h"
#include "Updater/IUpdater.h"
#include "program/InstalledVersion.h"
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
std::unique_ptr<jexhistory::HistoryRecorder> openHistory(const std::wstring& model, const std::wstring& packageVersion,
                                                         bool json, Console& console) {
  std::wstring error = L"the profile directory is not known";
  std::unique_ptr<jexhistory::UpdateHistory> history;
  if (const std::optional<std::wstring> path = jexhistory::UpdateHistory::defaultPath()) {
    history = jexhistory::UpdateHistory::open(*path, true, error);
  }
  jexhistory::RecorderSettings settings;
  settings.program = L"jex -m 2";
  settings.model = model;
  settings.packageVersion = packageVersion;
  settings.describe = [](const jexrun::DeviceUpdateEnd& end) {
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
  return std::make_unique<jexhistory::HistoryRecorder>(std::move(history), error, std::move(settings));
}

}  // namespace

int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger,
                          const RunSettings& settings) {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::executeUpdateMode(): "; });
  // First, so that it ends last: everything below writes through it.
  StandardOutputQueue output;
  const bool json = settings.mode.json;
  trace.logMessage(L"Beginning updates...");
  options.clearDeviceList();
  std::wstring packageVersion;
  updater.getPackageVersionString(&options, packageVersion);

  const bool parallel = settings.mode.parallel > 1;
  const bool listOnly = options.getListFlag();
  const std::wstring model = packageModel(options);
  FleetDisplay fleet(console);
  ConsoleReport consoleReport(console, messenger, packageVersion, parallel ? &fleet : nullptr);
  JsonReport jsonReport(console, packageVersion);
  jexrun::RunObserver& shown = json ? static_cast<jexrun::RunObserver&>(jsonReport) : consoleReport;
  std::unique_ptr<jexhistory::HistoryRecorder> history;
  if (!listOnly) history = openHistory(model, packageVersion, json, console);
  jexrun::ObserverFanOut everyReport(history != nullptr ? std::vector<jexrun::RunObserver*>{&shown, history.get()}
                                                        : std::vector<jexrun::RunObserver*>{&shown});
  jexrun::SerialObserver report(everyReport);
  RunSignals signals(console.isTerminal(), json, [&] {
    jexrun::DeviceUpdateEnd interrupted;
    interrupted.result = result::kLastDeviceFailed;
    interrupted.updateResult = result::kUpdateFailed;
    interrupted.interrupted = true;
    report.endAtOnce(interrupted, [&] {
      trace.logMessage(L"Ended at once by a second interrupt");
      if (json) jsonReport.runEnded(result::kLastDeviceFailed);
      if (history != nullptr) history->finish();
      output.flush();
    });
  });
  report.inTurn([&] {
    if (json) {
      jsonReport.runStarted(options, settings.mode, model);
    } else {
      console.writeLine(L"Package firmware: " + (packageVersion.empty() ? std::wstring(L"unknown") : packageVersion));
    }
  });

  jexrun::UpdateRun run{options, updater, report, trace};
  run.stopRequested = interruptRequested;
  if (!options.getDeviceList().empty()) {
    jexrun::resolveCommandLineDevices(run);
  } else if (!jexrun::addAllCompatibleDevices(run)) {
    trace.logMessage(L"No compatible device found");
    const int32_t nothingFound = listOnly ? result::kSuccess : result::kNameNotFound;
    report.inTurn([&] {
      if (json) {
        jsonReport.runEnded(nothingFound);
      } else {
        console.writeLine(L"No compatible device was found.");
      }
    });
    return nothingFound;
  }
  if (json) report.inTurn([&] { jsonReport.devicesFound(options); });

  if (listOnly) {
    if (!json) listDevices(options, updater, console, packageVersion);
  } else {
    jexrun::PassEnd passEnd;
    if (parallel) {
      passEnd = jexrun::runParallelPass(run, settings.mode.parallel, settings.moreUpdaters);
    } else {
      jexrun::DirectDeviceUpdate update(run);
      passEnd = jexrun::runUpdatePass(run, update);
    }
    if (settings.mode.checkLateReturns) {
      const auto grace = static_cast<uint32_t>(settings.mode.graceSeconds);
      if (!run.awaitingReturn.empty() && !json) {
        report.inTurn([&] { consoleReport.lateCheckWaiting(run.awaitingReturn.size(), jexrun::lateReturnWaitMs(run, grace)); });
      }
      jexrun::confirmLateReturns(run, passEnd, grace);
    }
    trace.logMessage(L"Store version in registry");
    storeInstalledVersion(&options, packageVersion);
    if (!json) report.inTurn([&] { consoleReport.printSummary(); });
  }
  trace.logMessage(L"Updates completed!");
  options.clearDeviceList();
  if (json) report.inTurn([&] { jsonReport.runEnded(run.finalResult()); });
  return run.finalResult();
}

}  // namespace nogui
