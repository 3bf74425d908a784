// For tests only: a non-interactive update mode whose results the test chooses through
// JEX_TEST_UPDATE_MODE, a comma-separated list of
//   factory=null   DllGetUpdateMode returns no object
//   init=N         initialize returns N (default 0)
//   exec=N         executeUpdateMode returns N (default 0)
//   release=fail   the program's unloading of this library fails afterwards
// When JEX_TEST_REPORT names a file, executeUpdateMode writes what it was given there:
//   config=<path> / package=<path> / common=<path> / appMode=<n>, one per line.
#include <dlfcn.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Common/JEXOptions.h"
#include "platform/Text.h"
#include "program/IUpdateMode.h"

namespace {

struct Choice {
  bool factoryNull = false;
  int32_t init = 0;
  int32_t exec = 0;
  bool releaseFails = false;
};

Choice choice() {
  Choice c;
  const char* text = std::getenv("JEX_TEST_UPDATE_MODE");
  std::string spec = text != nullptr ? text : "";
  size_t start = 0;
  while (start < spec.size()) {
    size_t comma = spec.find(',', start);
    if (comma == std::string::npos) comma = spec.size();
    const std::string item = spec.substr(start, comma - start);
    if (item == "factory=null") c.factoryNull = true;
    if (item == "release=fail") c.releaseFails = true;
    if (item.rfind("init=", 0) == 0) c.init = std::atoi(item.c_str() + 5);
    if (item.rfind("exec=", 0) == 0) c.exec = std::atoi(item.c_str() + 5);
    start = comma + 1;
  }
  return c;
}

// Drops every reference this library's loader handle stands for, while keeping the code mapped
// (it is running): the program's own unload of the handle then fails as "not open".
void breakLoaderHandle() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&breakLoaderHandle), &info) == 0) return;
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (self == nullptr) return;
  dlclose(self);
  dlclose(self);
}

class TestUpdateMode : public IUpdateMode {
 public:
  explicit TestUpdateMode(Choice c) : choice_(c) {}
  ~TestUpdateMode() override {
    if (choice_.releaseFails) breakLoaderHandle();
  }
  int32_t initialize(JEXOptions*) override { return choice_.init; }
  int32_t executeUpdateMode(JEXOptions* options) override {
    if (const char* report = std::getenv("JEX_TEST_REPORT")) {
      std::ofstream out(report);
      out << "config=" << platform::toUtf8(options->getConfigIniPath()) << "\n"
          << "package=" << platform::toUtf8(options->getPackagePath()) << "\n"
          << "common=" << platform::toUtf8(options->getCommonPath()) << "\n"
          << "appMode=" << options->getAppMode() << "\n";
    }
    return choice_.exec;
  }
  IUpdater* getUpdater() override { return nullptr; }

 private:
  Choice choice_;
};

}  // namespace

extern "C" IUpdateMode* DllGetUpdateMode() {
  Choice c = choice();
  return c.factoryNull ? nullptr : new TestUpdateMode(c);
}
