// The library's only export.
#include <new>

#include "Common/ModuleLogger.h"
#include "JEXComm/ComTarget.h"

extern "C" __attribute__((visibility("default"))) IComTarget* DllGetJEXComm(JEXOptions* options) {
  try {
    createModuleLogger();
    return new (std::nothrow) jexcomm::ComTarget(options);
  } catch (...) {
    // Nothing may cross the module boundary but the object or null.
    return nullptr;
  }
}
