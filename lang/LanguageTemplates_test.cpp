// Every language library, read the way the dialogs read it (loaded by full path, its resource
// file parsed by the dialog layer), holds every template and string the wizard asks for, and each
// template holds every control its dialog addresses, of the kind the dialog drives.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "ui/Control.h"
#include "ui/DialogTemplate.h"
#include "ui/ResourceModule.h"

namespace {

using ui::ControlKind;

constexpr uint16_t kLicenceTemplate = 129;
constexpr uint32_t kLicenceControl = 1000;
constexpr uint32_t kEditMultiLine = 0x0004;  // ES_MULTILINE

struct ExpectedControl {
  uint32_t id;
  ControlKind kind;
};

struct ExpectedTemplate {
  uint16_t id;
  const char* dialog;
  std::vector<ExpectedControl> controls;
};

// The controls each dialog fills, enables, reads or ends on. The selection dialog's animation is
// made by the dialog itself and is not in its template.
const std::vector<ExpectedTemplate> kTemplates = {
    {102, "welcome", {{1039, ControlKind::Static}, {1040, ControlKind::Static}, {1, ControlKind::Button}}},
    {129,
     "licence",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1040, ControlKind::Static},
      {1041, ControlKind::Static},
      {1000, ControlKind::Edit},
      {1, ControlKind::Button},
      {2, ControlKind::Button}}},
    {130,
     "device selection",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1004, ControlKind::ListView},
      {1066, ControlKind::Button},
      {1067, ControlKind::Button},
      {1, ControlKind::Button}}},
    {131,
     "address",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1002, ControlKind::IpAddress},
      {1, ControlKind::Button},
      {2, ControlKind::Button}}},
    {132,
     "status",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1040, ControlKind::Static},
      {1003, ControlKind::Progress}}},
    {133,
     "summary",
     {{1038, ControlKind::Static},
      {1041, ControlKind::Static},
      {1042, ControlKind::Static},
      {1004, ControlKind::ListView},
      {1, ControlKind::Button},
      {2, ControlKind::Button}}},
    {134,
     "updated",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1040, ControlKind::Static},
      {1, ControlKind::Button}}},
    {135,
     "error",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1, ControlKind::Button},
      {1066, ControlKind::Button}}},
    {136,
     "SPR question",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1, ControlKind::Button},
      {2, ControlKind::Button}}},
    {137,
     "revision error",
     {{1038, ControlKind::Static},
      {1039, ControlKind::Static},
      {1040, ControlKind::Static},
      {1041, ControlKind::Static},
      {1042, ControlKind::Static},
      {1, ControlKind::Button}}},
};

std::vector<uint32_t> wantedStrings() {
  std::vector<uint32_t> ids = {1005};
  for (uint32_t id = 1009; id <= 1036; ++id) ids.push_back(id);
  for (uint32_t id = 1043; id <= 1065; ++id) ids.push_back(id);
  for (uint32_t id = 1068; id <= 1075; ++id) ids.push_back(id);
  return ids;
}

std::vector<std::string> languages() {
  std::vector<std::string> codes;
  std::stringstream list(JEX_LANGUAGES);
  for (std::string code; std::getline(list, code, ',');) codes.push_back(code);
  return codes;
}

const ui::DialogItem* findItem(const ui::DialogTemplate& dialog, uint32_t id) {
  for (const ui::DialogItem& item : dialog.items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

TEST(LanguageTemplates, EveryLibraryHoldsTheWizardsTemplatesControlsAndStrings) {
  const std::vector<uint32_t> strings = wantedStrings();
  for (const std::string& code : languages()) {
    SCOPED_TRACE(code);
    const std::string path = std::string(JEX_LANG_LIBRARY_DIR) + "/" + code + "/lang.so";
    std::string error;
    std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::load(platform::fromUtf8(path), error);
    ASSERT_NE(module, nullptr) << error;
    for (uint32_t id : strings) {
      EXPECT_TRUE(module->hasString(id)) << "string " << id;
      EXPECT_FALSE(module->loadString(id).empty()) << "string " << id;
    }
    for (const ExpectedTemplate& expected : kTemplates) {
      SCOPED_TRACE(std::to_string(expected.id) + " (" + expected.dialog + ")");
      ui::DialogTemplate dialog;
      ASSERT_TRUE(module->loadDialog(expected.id, dialog, error)) << error;
      EXPECT_TRUE(dialog.hasFont);
      for (const ExpectedControl& control : expected.controls) {
        const ui::DialogItem* item = findItem(dialog, control.id);
        ASSERT_NE(item, nullptr) << "control " << control.id;
        EXPECT_EQ(item->kind(), control.kind) << "control " << control.id;
      }
      if (expected.id == kLicenceTemplate) {
        const ui::DialogItem* licence = findItem(dialog, kLicenceControl);
        ASSERT_NE(licence, nullptr);
        EXPECT_TRUE(licence->style & kEditMultiLine) << "the licence control is multi-line";
        EXPECT_TRUE(licence->style & ui::kEditReadOnly) << "the licence control is read-only";
      }
    }
  }
}

}  // namespace
