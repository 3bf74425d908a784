#include "NoGuiUpdateMode/Run.h"

#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "NoGuiUpdateMode/ConsoleReport.h"
#include "NoGuiUpdateMode/DeviceListing.h"
#include "NoGuiUpdateMode/JsonReport.h"
#include "NoGuiUpdateMode/RunSignals.h"
#include "Updater/IUpdater.h"
#include "program/InstalledVersion.h"
#include "program/run/DeviceSelection.h"
#include "program/run/DirectDeviceUpdate.h"
#include "program/run/UpdatePass.h"

namespace nogui {

int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger,
                          const RunSettings& settings) {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::executeUpdateMode(): "; });
  const bool json = settings.mode.json;
  RunSignals signals(console.isTerminal(), json);
  trace.logMessage(L"Beginning updates...");
  options.clearDeviceList();
  std::wstring packageVersion;
  updater.getPackageVersionString(&options, packageVersion);

  const bool parallel = settings.mode.parallel > 1;
  FleetDisplay fleet(console);
  ConsoleReport consoleReport(console, messenger, packageVersion, parallel ? &fleet : nullptr);
  JsonReport jsonReport(console, packageVersion);
  jexrun::RunObserver& report = json ? static_cast<jexrun::RunObserver&>(jsonReport) : consoleReport;
  if (json) {
    jsonReport.runStarted(options, settings.mode);
  } else {
    console.writeLine(L"Package firmware: " + (packageVersion.empty() ? std::wstring(L"unknown") : packageVersion));
  }

  jexrun::UpdateRun run{options, updater, report, trace};
  run.stopRequested = interruptRequested;
  const bool listOnly = options.getListFlag();
  if (!options.getDeviceList().empty()) {
    jexrun::resolveCommandLineDevices(run);
  } else if (!jexrun::addAllCompatibleDevices(run)) {
    trace.logMessage(L"No compatible device found");
    const int32_t nothingFound = listOnly ? result::kSuccess : result::kNameNotFound;
    if (json) {
      jsonReport.runEnded(nothingFound);
    } else {
      console.writeLine(L"No compatible device was found.");
    }
    return nothingFound;
  }
  if (json) jsonReport.devicesFound(options);

  if (listOnly) {
    if (!json) listDevices(options, updater, console, packageVersion);
  } else {
    if (parallel) {
      jexrun::runParallelPass(run, settings.mode.parallel, settings.moreUpdaters);
    } else {
      jexrun::DirectDeviceUpdate update(run);
      jexrun::runUpdatePass(run, update);
    }
    trace.logMessage(L"Store version in registry");
    storeInstalledVersion(&options, packageVersion);
    if (!json) consoleReport.printSummary();
  }
  trace.logMessage(L"Updates completed!");
  options.clearDeviceList();
  if (json) jsonReport.runEnded(run.finalResult());
  return run.finalResult();
}

}  // namespace nogui
