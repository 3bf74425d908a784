// The library's only export.
#include <new>

#include "Common/ModuleLogger.h"
#include "NoGuiUpdateMode/NoGuiUpdateMode.h"

extern "C" __attribute__((visibility("default"))) IUpdateMode* DllGetUpdateMode() {
  try {
    createModuleLogger();
    return new (std::nothrow) NoGuiUpdateMode();
  } catch (...) {
    // Nothing may cross the module boundary but the object or null.
    return nullptr;
  }
}
