// The library's only export.
#include <new>

#include "Common/ModuleLogger.h"
#include "Updater/ISDUpdater.h"

extern "C" __attribute__((visibility("default"))) IUpdater* DllGetUpdater() {
  try {
    createModuleLogger();
    return new (std::nothrow) ISDUpdater();
  } catch (...) {
    // Nothing may cross the module boundary but the object or null.
    return nullptr;
  }
}
