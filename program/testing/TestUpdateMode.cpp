// For tests only: a non-interactive update mode whose results the test chooses through
// JEX_TEST_UPDATE_MODE, a comma-separated list of
//   factory=null   DllGetUpdateMode returns no object
//   init=N         initialize returns N (default 0)
//   exec=N         executeUpdateMode returns N (default 0)
//   release=fail   the program's unloading of this library fails afterwards (needs
//                  TestUpdateModeHolder.so beside it)
// It shares no code with the program (no foundation library), and is built so that the loader
// can really unload it: C++ "unique" symbols would pin it in memory and make every unload
// succeed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  const char* request = std::getenv("JEX_TEST_UPDATE_MODE");
  for (const char* item = request; item != nullptr && *item != '\0';) {
    const char* end = std::strchr(item, ',');
    const size_t length = end != nullptr ? size_t(end - item) : std::strlen(item);
    if (length == 12 && std::strncmp(item, "factory=null", 12) == 0) c.factoryNull = true;
    if (length == 12 && std::strncmp(item, "release=fail", 12) == 0) c.releaseFails = true;
    if (std::strncmp(item, "init=", 5) == 0) c.init = std::atoi(item + 5);
    if (std::strncmp(item, "exec=", 5) == 0) c.exec = std::atoi(item + 5);
    item = end != nullptr ? end + 1 : nullptr;
  }
  return c;
}

// Makes the program's later unload of this library fail, as the loader's "shared object not
// open": a holder library that depends on this one keeps it in memory (its code is running),
// and the one direct load the program made is given back here, before the program does.
void breakLoaderHandle() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&breakLoaderHandle), &info) == 0) return;
  char holder[4096];
  const char* slash = std::strrchr(info.dli_fname, '/');
  const int directory = slash != nullptr ? int(slash - info.dli_fname + 1) : 0;
  std::snprintf(holder, sizeof holder, "%.*sTestUpdateModeHolder.so", directory, info.dli_fname);
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  if (self == nullptr || dlopen(holder, RTLD_NOW) == nullptr) return;
  dlclose(self);  // gives back the reference taken just now
  dlclose(self);  // gives back the program's
}

class TestUpdateMode : public IUpdateMode {
 public:
  explicit TestUpdateMode(Choice c) : choice_(c) {}
  ~TestUpdateMode() override {
    if (choice_.releaseFails) breakLoaderHandle();
  }
  int32_t initialize(JEXOptions*) override { return choice_.init; }
  int32_t executeUpdateMode(JEXOptions*) override { return choice_.exec; }
  IUpdater* getUpdater() override { return nullptr; }

 private:
  Choice choice_;
};

}  // namespace

extern "C" IUpdateMode* DllGetUpdateMode() {
  const Choice c = choice();
  return c.factoryNull ? nullptr : new TestUpdateMode(c);
}
