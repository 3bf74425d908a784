#include "program/Entry.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Common/CmdLineOpts.h"
#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/ResultCodes.h"
#include "platform/Console.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "program/AbandonedWorkers.h"
#include "program/GuiFramework.h"
#include "program/IUpdateMode.h"
#include "program/StagingSettings.h"
#include "program/Usage.h"
#include "program/Version.h"

namespace {

// Only a result of 0 releases the update mode; on every other path it stays, with its library,
// until the process ends. Held here so that it is plainly kept, not lost (volatile: it is only
// ever written, and the compiler must not drop the store).
IUpdateMode* volatile unreleasedMode = nullptr;

// A "JexRetCode" from 0 to 11 under the first key that gives one; read as 4 bytes whatever
// the value's type.
bool presetExitCode(int& code) {
  platform::Registry registry;
  for (const wchar_t* key : {L"Software\\Talvern", L"Software\\Vosk"}) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    if (registry.queryValue(key, L"JexRetCode", &value, size) == 0 && value <= static_cast<uint32_t>(exit_code::kLargestPreset)) {
      code = static_cast<int>(value);
      return true;
    }
  }
  return false;
}

// The user closed the wizard while a worker still ran in the updater: the worker keeps the
// updater, the options and the log, so nothing is released; the process ends here with the run's
// exit code. The staging directory stays for the next run's purge.
[[noreturn]] void endWhileWorkerRuns(int32_t rc) {
  if (rc == result::kSuccess) {
    logMessage(logJEXInit, [] { return L"JEX execution complete"; });
    logMessage(logJEXInit, [] { return L""; });
  }
  std::fflush(nullptr);
  ::_exit(rc == result::kSuccess ? exit_code::kSuccess : exit_code::forResult(rc));
}

// App modes 2 and 3 update the command line's devices without a person choosing them: an
// argument that neither the program nor the mode knows ends the run before anything is staged
// or touched, since the parser would skip it and the argument after it (which may be a device).
bool commandLineRefused(int32_t argc, const wchar_t* const argv[], int32_t appMode) {
  if (appMode != app_mode::kNonInteractive && appMode != app_mode::kWizardWithDevices) return false;
  const std::vector<std::wstring> arguments(argv, argv + argc);
  const std::optional<std::wstring> error = unknownArgumentError(
      arguments, appMode == app_mode::kNonInteractive ? kNonInteractiveModeOptions : std::vector<std::wstring>{});
  if (!error) return false;
  logMessage(logJEXInit, [&] { return L"Command line refused: " + *error; });
  std::fputs(platform::toUtf8(L"jex: " + *error + L"\n").c_str(), stderr);
  return true;
}

// Runs the update mode for the options; true with exit code 0 when the run ends normally.
bool runUpdateMode(JEXOptions& options, int& exitCode) {
  int32_t rc = 0;
  IUpdateMode* mode = makeUpdateMode(&options, &rc);
  if (mode == nullptr) {
    logMessage(logJEXInit, [&] { return L"Error creating update mode: rc=" + std::to_wstring(rc); });
    exitCode = exit_code::kUpdateModeFailed;
    return false;
  }
  unreleasedMode = mode;
  rc = mode->initialize(&options);
  if (rc != result::kSuccess) {
    logMessage(logJEXInit, [&] { return L"Error initializng update mode: rc=" + std::to_wstring(rc); });
    exitCode = exit_code::kUpdateModeFailed;
    return false;
  }
  rc = mode->executeUpdateMode(&options);
  if (abandonedWorkerRunning()) endWhileWorkerRuns(rc);
  if (rc == result::kSuccess) {
    unreleasedMode = nullptr;
    if (freeUpdateModeLib(mode, &options) == 0) {
      exitCode = exit_code::kUpdateModeFailed;
      return false;
    }
    exitCode = exit_code::kSuccess;
    return true;
  }
  exitCode = exit_code::forResult(rc);
  return false;
}

}  // namespace

int runJex(int32_t argc, const wchar_t* const argv[]) {
  if (asksForUsage(argc, argv)) {
    printUsage();
    return exit_code::kSuccess;
  }
  if (asksForVersion(argc, argv)) {
    printVersion();
    return exit_code::kSuccess;
  }
  int exitCode = exit_code::kSuccess;
  if (presetExitCode(exitCode)) return exitCode;

  BasicLogger* logger = nullptr;
  createLogger(logger);
  logMessage(logJEXInit, [] { return L"Beginning JEX execution..."; });

  bool normalEnd = true;
  if (!initializeGuiFramework()) {
    std::fputs("Fatal Error: MFC initialization failed\n", stdout);
    exitCode = exit_code::kGuiFrameworkFailed;
  } else {
    JEXOptions options;
    std::wstring configPath;
    options.parseCmdLine(argc, argv);
    if (commandLineRefused(argc, argv, options.getAppMode())) {
      exitCode = exit_code::kUpdateModeFailed;
      normalEnd = false;
    } else {
      if (options.getAppMode() != app_mode::kNonInteractive) platform::hideConsoleWindow();
      options.initialize(embeddedPackageSize(402), embeddedPackageSize(401));
      configPath = options.getPackagePath() + L"config.ini";
      options.setCfgIniPath(configPath);
      normalEnd = runUpdateMode(options, exitCode);
    }
  }
  if (normalEnd) {
    logMessage(logJEXInit, [] { return L"JEX execution complete"; });
    logMessage(logJEXInit, [] { return L""; });
  }
  delete logger;
  return exitCode;
}
