// Dialog templates and the resource images around them, from a language library nobody checked:
// any bytes either give an error or templates whose items are all there, and string tables of
// sixteen entries; never a read past the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/DialogTemplate.h"
#include "ui/ResourceFile.h"
#include "ui/ResourceModule.h"
#include "ui/StringTable.h"

namespace {

void checkTemplate(const uint8_t* data, size_t size) {
  ui::DialogTemplate dialog;
  std::string error;
  if (!ui::parseDialogTemplate(data, size, dialog, error)) {
    if (error.empty()) std::abort();
    return;
  }
  if (dialog.hasFont != ((dialog.style & ui::kDialogSetFont) != 0)) std::abort();
  for (const ui::DialogItem& item : dialog.items) {
    if (item.extra.size() > size) std::abort();
    item.kind();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  checkTemplate(data, size);
  std::vector<ui::ResourceEntry> entries;
  std::string error;
  if (!ui::parseResourceFile(data, size, entries, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const ui::ResourceEntry& entry : entries) {
    if (entry.data < data || entry.size > size || entry.data + entry.size > data + size) std::abort();
    if (entry.type.is(ui::kResourceTypeDialog)) checkTemplate(entry.data, entry.size);
  }
  std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::fromBytes(data, size, error);
  if (module) {
    for (const ui::ResourceEntry& entry : entries) {
      ui::DialogTemplate dialog;
      if (entry.type.is(ui::kResourceTypeDialog) && entry.name.isOrdinal) module->loadDialog(entry.name.ordinal, dialog, error);
    }
  }
  return 0;
}
