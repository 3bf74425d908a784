#include <string>

#include "Common/JEXOptions.h"
#include "Common/LibraryFactory.h"
#include "Common/ResultCodes.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "platform/DynamicLibrary.h"
#include "program/wizard/GuiModeFactory.h"
#include "program/IUpdateMode.h"

namespace {

constexpr wchar_t kNoModeObject[] = L"DllGetUpdateMode factory function failed to return the UpdateMode object.";

// Loaded at most once per process; kept after a later failure, released by freeUpdateModeLib.
LibraryFactory<DllGetUpdateModeFunction> noGuiModeLibrary(
    "DllGetUpdateMode", {L"GetProcAddress() failed to find DllGetUpdateMode function", kNoModeObject});

}  // namespace

IUpdateMode* makeUpdateMode(JEXOptions* options, int32_t* rc) {
  RecordTrace trace(logJEXInit, [] { return L"IUpdateMode::makeUpdateMode(): "; });
  *rc = result::kSuccess;
  const std::wstring commonPath = options->getCommonPath();
  const int32_t appMode = options->getAppMode();
  if (appMode == app_mode::kWizard || appMode == app_mode::kWizardWithDevices) return createGuiMode(appMode);
  if (appMode != app_mode::kNonInteractive) {
    *rc = result::kLibraryUnavailable;
    return nullptr;
  }
  // Only ever by full path: with an empty common directory (staging failed) the bare name is
  // refused rather than searched for on the system's library path.
  const std::wstring path = commonPath + L"NoGuiUpdateMode" + platform::kLibrarySuffix;
  IUpdateMode* mode = noGuiModeLibrary.make(path, [&trace](const std::wstring& text) { trace.logMessage(text); });
  if (mode == nullptr) *rc = result::kLibraryUnavailable;
  return mode;
}

int32_t freeUpdateModeLib(IUpdateMode* mode, JEXOptions* options) {
  logMessage(logJEXInit, [] { return L"IUpdateMode::freeUpdateModeLib: "; });
  delete mode;
  if (options->getAppMode() == app_mode::kNonInteractive) return noGuiModeLibrary.unload() ? 1 : 0;
  return 1;
}
