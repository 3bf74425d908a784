#include "program/UpdaterLoading.h"

#include <string>

#include "Common/JEXOptions.h"
#include "Common/LibraryFactory.h"
#include "Common/ResultCodes.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Updater/IUpdater.h"
#include "platform/DynamicLibrary.h"

namespace {

// Found at most once per process; not cleared by freeUpdaterLib.
LibraryFactory<DllGetUpdaterFunction> updaterLibrary(
    "DllGetUpdater", {L"GetProcAddress() failed to find DllGetUpdater function",
                      L"DllGetUpdater factory function failed to return the Updater object."});

}  // namespace

IUpdater* makeUpdater(JEXOptions* options, int32_t* rc) {
  RecordTrace trace(logUpdater, [] { return L"IUpdater::makeUpdater(): "; });
  *rc = result::kSuccess;
  // Only ever by full path: an empty package directory means a bare name, which is refused.
  const std::wstring path = options->getPackagePath() + L"Updater" + platform::kLibrarySuffix;
  IUpdater* updater = updaterLibrary.make(path, [&trace](const std::wstring& text) { trace.logMessage(text); });
  if (updater == nullptr) *rc = result::kLibraryUnavailable;
  return updater;
}

int32_t freeUpdaterLib(IUpdater* updater) {
  logMessage(logUpdater, [] { return L"IUpdater::freeUpdaterLib: "; });
  delete updater;
  return updaterLibrary.unload() ? 1 : 0;
}
