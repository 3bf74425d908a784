#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "platform/DynamicLibrary.h"
#include "program/gui/GuiModeFactory.h"
#include "program/IUpdateMode.h"

namespace {

// Loaded at most once per process; kept after a later failure, released by freeUpdateModeLib.
platform::LibraryHandle noGuiModeLibrary = nullptr;

}  // namespace

IUpdateMode* makeUpdateMode(JEXOptions* options, int32_t* rc) {
  RecordTrace trace(logJEXInit, [] { return L"IUpdateMode::makeUpdateMode(): "; });
  *rc = 0;
  const std::wstring commonPath = options->getCommonPath();
  const int32_t appMode = options->getAppMode();
  if (appMode == 1 || appMode == 3) {
    IUpdateMode* mode = createGuiMode(appMode);
    if (mode == nullptr) {
      trace.logMessage(L"DllGetUpdateMode factory function failed to return the UpdateMode object.");
      *rc = 7;
    }
    return mode;
  }
  if (appMode != 2) {
    *rc = 7;
    return nullptr;
  }
  // Only ever by full path: with an empty common directory (staging failed) the bare name is
  // refused rather than searched for on the system's library path.
  const std::wstring path = commonPath + L"NoGuiUpdateMode.so";
  if (noGuiModeLibrary == nullptr) {
    noGuiModeLibrary = platform::loadLibrary(path);
    if (noGuiModeLibrary == nullptr) {
      trace.logMessage(L"LoadLibrary() failed on path= " + path);
      *rc = 7;
      return nullptr;
    }
  }
  auto factory = reinterpret_cast<DllGetUpdateModeFunction>(platform::findSymbol(noGuiModeLibrary, "DllGetUpdateMode"));
  if (factory == nullptr) {
    trace.logMessage(L"GetProcAddress() failed to find DllGetUpdateMode function");
    *rc = 7;
    return nullptr;
  }
  IUpdateMode* mode = factory();
  if (mode == nullptr) {
    trace.logMessage(L"DllGetUpdateMode factory function failed to return the UpdateMode object.");
    *rc = 7;
  }
  return mode;
}

int32_t freeUpdateModeLib(IUpdateMode* mode, JEXOptions* options) {
  logMessage(logJEXInit, [] { return L"IUpdateMode::freeUpdateModeLib: "; });
  delete mode;
  if (options->getAppMode() == 2) return platform::unloadLibrary(noGuiModeLibrary) ? 1 : 0;
  return 1;
}
