// Code that someone left where a careless loader would look for the program's libraries. When
// it is loaded it appends a line to the marker file named by JEX_PLANTED_MARKER; it also offers
// the factories the program looks up, so a load would go as far as it could.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMarker() {
  const char* marker = std::getenv("JEX_PLANTED_MARKER");
  if (marker == nullptr) return;
  if (FILE* file = std::fopen(marker, "a")) {
    std::fputs("planted code ran\n", file);
    std::fclose(file);
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* DllGetUpdateMode() { return nullptr; }
extern "C" __attribute__((visibility("default"))) void* DllGetUpdater() { return nullptr; }
extern "C" __attribute__((visibility("default"))) void* DllGetJEXComm(void*) { return nullptr; }
