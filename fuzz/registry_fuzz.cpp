// The registry hive's text parser: any bytes either parse or get an error with a line number,
// never a crash; what parses writes out to a text that reads back to the same tree and
// writes out again unchanged, and so does its export in the registry editor's form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix/RegistryHive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::Hive hive;
  platform::HiveError error;
  if (!platform::Hive::parse(text, hive, error)) {
    if (error.line == 0 || error.message.empty()) std::abort();
    return 0;
  }
  std::string formatted = hive.format();
  platform::Hive again;
  if (!platform::Hive::parse(formatted, again, error)) std::abort();
  if (!(again == hive)) std::abort();
  if (again.format() != formatted) std::abort();
  platform::Hive imported;
  if (!platform::Hive::parse(platform::toRegistryEditorForm(formatted), imported, error)) std::abort();
  if (!(imported == hive)) std::abort();
  return 0;
}
