// Every language library, read the way the dialogs read it (loaded by full path, its resource
// file parsed by the dialog layer), holds every template and string the wizard asks for, and each
// template holds every control its dialog addresses, of the kind the dialog drives. Laid out in
// the base units that its font really measures, every template fills the background picture and
// every text the dialogs show fits its control.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lang/Resource.h"
#include "lang/testing/LanguageContract.h"
#include "platform/Text.h"
#include "tools/jex-assets/Background.h"
#include "ui/Control.h"
#include "ui/Styles.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/ResourceModule.h"
#include "ui/desktop/TextLines.h"

// The .rc sources name the style bits for the resource compiler, the dialog layer for C++: the
// same bits under both names.
static_assert(STYLE_POPUP == ui::kStylePopup && STYLE_CHILD == ui::kStyleChild && STYLE_VISIBLE == ui::kStyleVisible &&
              STYLE_CAPTION == ui::kStyleCaption && STYLE_BORDER == ui::kStyleBorder &&
              STYLE_VSCROLL == ui::kStyleVScroll && STYLE_SYSMENU == ui::kStyleSysMenu &&
              STYLE_GROUP == ui::kStyleGroup && STYLE_MINIMIZEBOX == ui::kStyleMinimizeBox &&
              STYLE_TABSTOP == ui::kStyleTabStop);
static_assert(DIALOG_SETFONT == ui::kDialogSetFont && DIALOG_MODALFRAME == ui::kDialogModalFrame &&
              DIALOG_CENTER == ui::kDialogCentre);
static_assert(STATIC_LEFT == ui::kStaticLeft && STATIC_NOPREFIX == ui::kStaticNoPrefix);
static_assert(EDIT_MULTILINE == ui::kEditMultiLine && EDIT_AUTOVSCROLL == ui::kEditAutoVScroll &&
              EDIT_READONLY == ui::kEditReadOnly);
static_assert(LIST_REPORT == ui::kListReport && LIST_SHOWSELALWAYS == ui::kListShowSelAlways &&
              LIST_NOSORTHEADER == ui::kListNoSortHeader && PROGRESS_SMOOTH == ui::kProgressSmooth);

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

const ui::DialogItem* findItem(const ui::DialogTemplate& dialog, uint32_t id) {
  for (const ui::DialogItem& item : dialog.items) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

TEST(LanguageTemplates, EveryLibraryHoldsTheWizardsTemplatesControlsAndStrings) {
  const std::vector<uint32_t> strings = lang_testing::contractStrings();
  for (const std::string& code : lang_testing::builtLanguages()) {
    SCOPED_TRACE(code);
    const std::string path = lang_testing::languageLibrary(JEX_LANG_DIR, code).string();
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

std::unique_ptr<ui::ResourceModule> loadLanguage(const std::string& code) {
  const std::string path = lang_testing::languageLibrary(JEX_LANG_DIR, code).string();
  std::string error;
  std::unique_ptr<ui::ResourceModule> module = ui::ResourceModule::load(platform::fromUtf8(path), error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

// Every template, laid out at 96 dpi in the base units that its font measures, lies inside the
// background picture, which the dialogs paint at its own size, and leaves less than one dialog
// unit of it uncovered; the Western ones cover it exactly.
TEST(LanguageTemplates, EveryTemplateFillsTheBackgroundPicture) {
  ui::FreeTypeFontMetrics metrics;
  for (const std::string& code : lang_testing::builtLanguages()) {
    SCOPED_TRACE(code);
    std::unique_ptr<ui::ResourceModule> module = loadLanguage(code);
    ASSERT_NE(module, nullptr);
    for (const ExpectedTemplate& expected : kTemplates) {
      SCOPED_TRACE(expected.id);
      ui::DialogTemplate dialog;
      std::string error;
      ASSERT_TRUE(module->loadDialog(expected.id, dialog, error)) << error;
      ui::BaseUnits units;
      ASSERT_TRUE(ui::measureBaseUnits(metrics, ui::templateFont(dialog, ui::kLayoutDpi), units));
      const int width = ui::horizontalPixels(dialog.cx, units);
      const int height = ui::verticalPixels(dialog.cy, units);
      EXPECT_LE(width, jex_assets::kBackgroundWidth);
      EXPECT_LE(height, jex_assets::kBackgroundHeight);
      EXPECT_GT(width, jex_assets::kBackgroundWidth - units.x / 4.0);
      EXPECT_GT(height, jex_assets::kBackgroundHeight - units.y / 8.0);
      if (units.x == 6 && units.y == 13) {
        EXPECT_EQ(width, jex_assets::kBackgroundWidth);
        EXPECT_EQ(height, jex_assets::kBackgroundHeight);
      }
    }
  }
}

// A text that a dialog puts into a control of its template at run time.
struct ShownText {
  uint16_t templateId;
  uint32_t control;
  std::vector<uint32_t> strings;  // joined by line feeds
  const wchar_t* prefix = L"";    // before the strings
  const wchar_t* suffix = L"";    // after them
};

// The error dialogs' texts: every heading and body of the general error dialog (the device text
// with a long network printer name), its retry button, and the revision error's composed lines;
// the status window's note that it closes once the printer's update has finished.
const std::vector<ShownText> kShownTexts = {
    {135, 1039, {1023}}, {135, 1039, {1025}}, {135, 1039, {1027}}, {135, 1039, {1029}}, {135, 1039, {1074}},
    {135, 1038, {1024}}, {135, 1038, {1026}}, {135, 1038, {1028}},
    {135, 1038, {1030, 1031, 1032, 1033}, L"Office printer, 3rd floor (192.168.100.200)\n\n"},
    {135, 1, {1060}},
    {137, 1039, {1070}, L"", L" K731_C011210_00"}, {137, 1040, {1071}, L"", L" K731_C011210_00"},
    {137, 1041, {1072}, L"", L" C"},
    {132, 1040, {1076}},
};

// The control that shows a dialog's heading in bold, and whether the heading is also tall.
uint32_t headingControl(uint16_t templateId) { return templateId == 135 || templateId == 136 ? 1039 : 1038; }
bool tallHeading(uint16_t templateId) { return templateId == 129 || templateId == 133 || templateId == 134; }

// Room a button's label leaves for the button's frame and focus rectangle on each side.
constexpr int kButtonMargin = 4;

// The texts the dialogs show, in the fonts they show them in, fit their controls: a static text's
// lines, broken as the desktop breaks them, within its height; a button's label within the button.
TEST(LanguageTemplates, EveryTextFitsItsControl) {
  ui::FreeTypeFontMetrics metrics;
  for (const std::string& code : lang_testing::builtLanguages()) {
    SCOPED_TRACE(code);
    std::unique_ptr<ui::ResourceModule> module = loadLanguage(code);
    ASSERT_NE(module, nullptr);
    for (const ExpectedTemplate& expected : kTemplates) {
      SCOPED_TRACE(expected.id);
      ui::DialogTemplate dialog;
      std::string error;
      ASSERT_TRUE(module->loadDialog(expected.id, dialog, error)) << error;
      const ui::LogicalFont dialogFont = ui::templateFont(dialog, ui::kLayoutDpi);
      ui::BaseUnits units;
      ASSERT_TRUE(ui::measureBaseUnits(metrics, dialogFont, units));

      std::vector<std::pair<uint32_t, std::wstring>> texts;
      for (const ui::DialogItem& item : dialog.items) {
        if (!item.title.text.empty()) texts.emplace_back(item.id, item.title.text);
      }
      for (const ShownText& shown : kShownTexts) {
        if (shown.templateId != expected.id) continue;
        std::wstring text = shown.prefix;
        for (size_t i = 0; i < shown.strings.size(); ++i) {
          text += (i == 0 ? L"" : L"\n") + module->loadString(shown.strings[i]);
        }
        texts.emplace_back(shown.control, text + shown.suffix);
      }

      for (const auto& [id, text] : texts) {
        SCOPED_TRACE("control " + std::to_string(id) + ": " + platform::toUtf8(text));
        const ui::DialogItem* item = findItem(dialog, id);
        ASSERT_NE(item, nullptr);
        const ui::Rect rect = ui::itemRect(*item, units);
        const ui::LogicalFont font =
            id == headingControl(expected.id) ? ui::headingFont(dialogFont, tallHeading(expected.id)) : dialogFont;
        ui::TextMeasure line;
        ASSERT_TRUE(metrics.measure(font, L"", line));
        auto width = [&](const std::string& utf8) {
          ui::TextMeasure measure;
          EXPECT_TRUE(metrics.measure(font, platform::fromUtf8(utf8), measure));
          return static_cast<int>(measure.width);
        };
        if (item->kind() == ControlKind::Button) {
          EXPECT_LE(width(platform::toUtf8(ui::desktop::withoutMnemonic(text))), rect.width() - 2 * kButtonMargin);
          EXPECT_LE(line.height, rect.height());
        } else if (item->kind() == ControlKind::Static) {
          const size_t lines = ui::desktop::wrapText(text, rect.width(), width).size();
          EXPECT_LE(static_cast<int>(lines) * line.height, rect.height()) << lines << " lines";
        }
      }
    }
  }
}

}  // namespace
