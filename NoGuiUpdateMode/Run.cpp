#include "NoGuiUpdateMode/Run.h"

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "NoGuiUpdateMode/DeviceListing.h"
#include "NoGuiUpdateMode/DeviceSelection.h"
#include "NoGuiUpdateMode/RunSignals.h"
#include "NoGuiUpdateMode/Table.h"
#include "NoGuiUpdateMode/UpdatePass.h"
#include "Updater/IUpdater.h"
#include "program/InstalledVersion.h"

namespace nogui {

namespace {

void printSummary(Run& run) {
  if (run.outcomes.empty()) return;
  std::vector<TableRow> rows;
  for (const DeviceOutcome& o : run.outcomes) rows.push_back({o.device, o.oldVersion, o.newVersion, o.outcome});
  run.console.writeLine(L"Summary:");
  printTable(run.console, {L"Device", L"Old version", L"New version", L"Outcome"}, rows);
}

}  // namespace

int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger) {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::executeUpdateMode(): "; });
  RunSignals signals(console.isTerminal());
  Run run{options, updater, console, messenger, trace, {}, 0, 0, {}};
  trace.logMessage(L"Beginning updates...");
  options.clearDeviceList();
  updater.getPackageVersionString(&options, run.packageVersion);
  console.writeLine(L"Package firmware: " + (run.packageVersion.empty() ? std::wstring(L"unknown") : run.packageVersion));

  const bool listOnly = options.getListFlag();
  if (!options.getDeviceList().empty()) {
    resolveCommandLineDevices(run);
  } else if (!addAllCompatibleDevices(run)) {
    console.writeLine(L"No compatible device was found.");
    trace.logMessage(L"No compatible device found");
    return listOnly ? 0 : 25;
  }

  if (listOnly) {
    listDevices(run);
  } else {
    runUpdatePass(run);
    trace.logMessage(L"Store version in registry");
    storeInstalledVersion(&options, run.packageVersion);
    printSummary(run);
  }
  trace.logMessage(L"Updates completed!");
  options.clearDeviceList();
  if (run.problems > 1) run.result = 17;
  return run.result;
}

}  // namespace nogui
