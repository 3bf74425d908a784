#include "program/UpdaterLoading.h"

#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Updater/IUpdater.h"
#include "platform/DynamicLibrary.h"

namespace {

// Found at most once per process; not cleared by freeUpdaterLib.
platform::LibraryHandle updaterLibrary = nullptr;
DllGetUpdaterFunction updaterFactory = nullptr;

}  // namespace

IUpdater* makeUpdater(JEXOptions* options, int32_t* rc) {
  RecordTrace trace(logUpdater, [] { return L"IUpdater::makeUpdater(): "; });
  *rc = 0;
  // Only ever by full path: an empty package directory means a bare name, which is refused.
  const std::wstring path = options->getPackagePath() + L"Updater.so";
  if (updaterLibrary == nullptr) {
    updaterLibrary = platform::loadLibrary(path);
    if (updaterLibrary == nullptr) {
      trace.logMessage(L"LoadLibrary() failed on path= " + path);
      *rc = 7;
      return nullptr;
    }
  }
  if (updaterFactory == nullptr) {
    updaterFactory = reinterpret_cast<DllGetUpdaterFunction>(platform::findSymbol(updaterLibrary, "DllGetUpdater"));
    if (updaterFactory == nullptr) {
      trace.logMessage(L"GetProcAddress() failed to find DllGetUpdater function");
      *rc = 7;
      return nullptr;
    }
  }
  IUpdater* updater = updaterFactory();
  if (updater == nullptr) {
    trace.logMessage(L"DllGetUpdater factory function failed to return the Updater object.");
    *rc = 7;
  }
  return updater;
}

int32_t freeUpdaterLib(IUpdater* updater) {
  logMessage(logUpdater, [] { return L"IUpdater::freeUpdaterLib: "; });
  delete updater;
  return platform::unloadLibrary(updaterLibrary) ? 1 : 0;
}
