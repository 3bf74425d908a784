#include "Common/ModuleLogger.h"

#include "Common/Logger.h"

namespace {

// The instance this library registered, destroyed when the library is unloaded.
struct ModuleLogger {
  BasicLogger* instance = nullptr;
  ~ModuleLogger() { delete instance; }
};
ModuleLogger moduleLogger;

}  // namespace

void createModuleLogger() {
  BasicLogger* created = nullptr;
  createLogger(created);
  if (created != nullptr) moduleLogger.instance = created;
}
