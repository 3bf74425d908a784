#pragma once
// The language library as the dialogs see it: its dialog templates and its strings, by number.
// The library is loaded by full path and stays loaded for the rest of the process.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/DialogTemplate.h"
#include "ui/ResourceFile.h"

namespace ui {

// The one export of a language library: the start of its embedded .res image and its length.
constexpr const char* kLanguageResourcesSymbol = "JexLanguageResources";
using LanguageResourcesFunction = const unsigned char* (*)(size_t* size);

class ResourceModule {
 public:
  // Loads the library at an absolute path and reads its resources. Null with a message naming
  // the library and the fault (not loadable, no resource export, a malformed resource file or
  // string table) otherwise.
  static std::unique_ptr<ResourceModule> load(const std::wstring& path, std::string& error);
  // Resources from bytes the caller keeps alive (a library's payload, a test's image).
  static std::unique_ptr<ResourceModule> fromBytes(const uint8_t* data, size_t size, std::string& error);

  // The template with this number; false with a message naming it when it is missing or malformed.
  bool loadDialog(uint16_t templateId, DialogTemplate& out, std::string& error) const;
  // The string with this number; empty when the module has none.
  std::wstring loadString(uint32_t stringId) const;
  bool hasString(uint32_t stringId) const;

 private:
  ResourceModule() = default;
  bool read(const uint8_t* data, size_t size, std::string& error);

  std::vector<ResourceEntry> entries_;
  std::map<uint32_t, std::wstring> strings_;
};

}  // namespace ui
