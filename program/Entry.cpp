#include "program/Entry.h"

#include <cstdio>
#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "platform/Console.h"
#include "platform/Registry.h"
#include "program/GuiFramework.h"
#include "program/IUpdateMode.h"
#include "program/StagingSettings.h"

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
    if (registry.queryValue(key, L"JexRetCode", &value, size) == 0 && value <= 11) {
      code = static_cast<int>(value);
      return true;
    }
  }
  return false;
}

int exitCodeFor(int32_t result) {
  switch (result) {
    case 24: return 2;
    case 18: return 3;
    case 11: return 5;
    case 12: return 6;
    case 16: return 7;
    case 17: return 8;
    case 25: return 9;
    case 19: return 10;
    case 13: return 11;
    default: return 4;
  }
}

// Runs the update mode for the options; true with exit code 0 when the run ends normally.
bool runUpdateMode(JEXOptions& options, int& exitCode) {
  int32_t rc = 0;
  IUpdateMode* mode = makeUpdateMode(&options, &rc);
  if (mode == nullptr) {
    logMessage(logJEXInit, [&] { return L"Error creating update mode: rc=" + std::to_wstring(rc); });
    exitCode = 4;
    return false;
  }
  unreleasedMode = mode;
  rc = mode->initialize(&options);
  if (rc != 0) {
    logMessage(logJEXInit, [&] { return L"Error initializng update mode: rc=" + std::to_wstring(rc); });
    exitCode = 4;
    return false;
  }
  rc = mode->executeUpdateMode(&options);
  if (rc == 0) {
    unreleasedMode = nullptr;
    if (freeUpdateModeLib(mode, &options) == 0) {
      exitCode = 4;
      return false;
    }
    exitCode = 0;
    return true;
  }
  exitCode = exitCodeFor(rc);
  return false;
}

}  // namespace

int runJex(int32_t argc, const wchar_t* const argv[]) {
  int exitCode = 0;
  if (presetExitCode(exitCode)) return exitCode;

  BasicLogger* logger = nullptr;
  createLogger(logger);
  logMessage(logJEXInit, [] { return L"Beginning JEX execution..."; });

  bool normalEnd = true;
  if (!initializeGuiFramework()) {
    std::fputs("Fatal Error: MFC initialization failed\n", stdout);
    exitCode = 1;
  } else {
    JEXOptions options;
    std::wstring configPath;
    options.parseCmdLine(argc, argv);
    if (options.getAppMode() != 2) platform::hideConsoleWindow();
    options.initialize(embeddedPackageSize(402), embeddedPackageSize(401));
    configPath = options.getPackagePath() + L"config.ini";
    options.setCfgIniPath(configPath);
    normalEnd = runUpdateMode(options, exitCode);
  }
  if (normalEnd) {
    logMessage(logJEXInit, [] { return L"JEX execution complete"; });
    logMessage(logJEXInit, [] { return L""; });
  }
  delete logger;
  return exitCode;
}
