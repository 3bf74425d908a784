// The library's only export.
#include <new>

#include "Common/Logger.h"
#include "JEXComm/ComTarget.h"

namespace {

// The logger instance this library registered, destroyed when the library is unloaded.
struct ModuleLogger {
  BasicLogger* instance = nullptr;
  ~ModuleLogger() { delete instance; }
};
ModuleLogger moduleLogger;

}  // namespace

extern "C" __attribute__((visibility("default"))) IComTarget* DllGetJEXComm(JEXOptions* options) {
  try {
    BasicLogger* created = nullptr;
    createLogger(created);
    if (created != nullptr) moduleLogger.instance = created;
    return new (std::nothrow) jexcomm::ComTarget(options);
  } catch (...) {
    // Nothing may cross the module boundary but the object or null.
    return nullptr;
  }
}
