// The library's only export.
#include <new>

#include "Common/Logger.h"
#include "NoGuiUpdateMode/NoGuiUpdateMode.h"

namespace {

// The logger instance this library registered, destroyed when the library is unloaded.
struct ModuleLogger {
  BasicLogger* instance = nullptr;
  ~ModuleLogger() { delete instance; }
};
ModuleLogger moduleLogger;

}  // namespace

extern "C" __attribute__((visibility("default"))) IUpdateMode* DllGetUpdateMode() {
  try {
    BasicLogger* created = nullptr;
    createLogger(created);
    if (created != nullptr) moduleLogger.instance = created;
    return new (std::nothrow) NoGuiUpdateMode();
  } catch (...) {
    // Nothing may cross the module boundary but the object or null.
    return nullptr;
  }
}
