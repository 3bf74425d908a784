#include "ui/ResourceModule.h"

#include "platform/DynamicLibrary.h"
#include "platform/Text.h"
#include "ui/StringTable.h"

namespace ui {

std::unique_ptr<ResourceModule> ResourceModule::load(const std::wstring& path, std::string& error) {
  const std::string named = "language library " + platform::toUtf8(path);
  // Never unloaded: every template and string of the run points into the library's image.
  platform::LibraryHandle library = platform::loadLibrary(path);
  if (library == nullptr) {
    error = named + ": cannot be loaded";
    return nullptr;
  }
  auto resources = reinterpret_cast<LanguageResourcesFunction>(platform::findSymbol(library, kLanguageResourcesSymbol));
  if (resources == nullptr) {
    error = named + ": has no " + kLanguageResourcesSymbol;
    return nullptr;
  }
  size_t size = 0;
  const unsigned char* data = resources(&size);
  if (data == nullptr || size == 0) {
    error = named + ": carries no resources";
    return nullptr;
  }
  std::unique_ptr<ResourceModule> module = fromBytes(data, size, error);
  if (!module) error = named + ": " + error;
  return module;
}

std::unique_ptr<ResourceModule> ResourceModule::fromBytes(const uint8_t* data, size_t size, std::string& error) {
  std::unique_ptr<ResourceModule> module(new ResourceModule);
  if (!module->read(data, size, error)) return nullptr;
  return module;
}

bool ResourceModule::read(const uint8_t* data, size_t size, std::string& error) {
  if (!parseResourceFile(data, size, entries_, error)) return false;
  for (const ResourceEntry& entry : entries_) {
    if (!entry.type.is(kResourceTypeString) || !entry.name.isOrdinal) continue;
    const uint32_t block = entry.name.ordinal;
    StringBlock strings;
    if (block == 0 || !parseStringBlock(entry.data, entry.size, strings, error)) {
      error = "string table block " + std::to_string(block) + " (RT_STRING " + std::to_string(block) +
              "): " + (block == 0 ? std::string("block 0 does not exist") : error);
      return false;
    }
    for (uint32_t i = 0; i < kStringsPerBlock; ++i) {
      if (strings[i]) strings_.emplace((block - 1) * kStringsPerBlock + i, std::move(*strings[i]));
    }
  }
  return true;
}

bool ResourceModule::loadDialog(uint16_t templateId, DialogTemplate& out, std::string& error) const {
  const std::string named = "dialog template " + std::to_string(templateId) + " (RT_DIALOG " +
                            std::to_string(templateId) + ")";
  for (const ResourceEntry& entry : entries_) {
    if (!entry.type.is(kResourceTypeDialog) || !entry.name.is(templateId)) continue;
    if (parseDialogTemplate(entry.data, entry.size, out, error)) return true;
    error = named + ": " + error;
    return false;
  }
  error = named + ": not in the module";
  return false;
}

std::wstring ResourceModule::loadString(uint32_t stringId) const {
  auto found = strings_.find(stringId);
  return found == strings_.end() ? std::wstring() : found->second;
}

bool ResourceModule::hasString(uint32_t stringId) const { return strings_.count(stringId) != 0; }

}  // namespace ui
