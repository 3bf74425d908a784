// The parser against windres: every field windres wrote for the test templates (testing/data/
// templates.rc) reads back as the source gave it; every truncation is an error naming the
// resource, never a crash.
#include "ui/DialogTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ResourceFile.h"
#include "ui/ResourceModule.h"
#include "ui/testing/ResourceImage.h"

namespace ui {
namespace {

// Styles as the .rc source names them.
// Short names for the expected tables.
constexpr uint32_t kChild = kStyleChild;
constexpr uint32_t kVisible = kStyleVisible;
constexpr uint32_t kTabStop = kStyleTabStop;
constexpr uint32_t kGroup = kStyleGroup;
constexpr uint32_t kBorder = kStyleBorder;
constexpr uint32_t kVScroll = kStyleVScroll;
constexpr uint32_t kPopup = kStylePopup;
constexpr uint32_t kCaption = kStyleCaption;
constexpr uint32_t kSysMenu = kStyleSysMenu;
constexpr uint32_t kModalFrame = kDialogModalFrame;

struct ExpectedItem {
  uint32_t id;
  ControlKind kind;
  TextOrOrdinal::Kind classKind;
  uint16_t atom;             // for an atom class
  const wchar_t* className;  // for a named class, as windres wrote it
  uint32_t style;
  int16_t x, y, cx, cy;
  const wchar_t* title;
  uint32_t helpId;
};

constexpr auto kAtom = TextOrOrdinal::Kind::Ordinal;
constexpr auto kNamed = TextOrOrdinal::Kind::Text;

const ExpectedItem kWelcomeItems[] = {
    {1, ControlKind::Button, kAtom, 0x80, L"", kChild | kVisible | kTabStop | 0x1, 250, 170, 60, 14, L"&Next >", 0},
    {2, ControlKind::Button, kAtom, 0x80, L"", kChild | kVisible | kTabStop, 185, 170, 60, 14, L"Cancel", 77},
    {1038, ControlKind::Static, kAtom, 0x82, L"", kChild | kVisible | kGroup, 14, 10, 290, 20, L"Heading", 0},
    {1000, ControlKind::Edit, kAtom, 0x81, L"", kChild | kVisible | kBorder | kTabStop | kVScroll | 0x800 | 0x4, 14, 40,
     290, 100, L"", 0},
    {1001, ControlKind::ListBox, kAtom, 0x83, L"", kChild | kVisible | kBorder | 0x1, 14, 40, 60, 30, L"", 0},
    {1005, ControlKind::ScrollBar, kAtom, 0x84, L"", kChild | kVisible, 80, 40, 60, 10, L"", 0},
    {1006, ControlKind::ComboBox, kAtom, 0x85, L"", kChild | kVisible | kTabStop | 0x1, 150, 40, 60, 50, L"", 0},
    {1004, ControlKind::ListView, kNamed, 0, L"SYSLISTVIEW32", kChild | kVisible | kBorder | kTabStop | 0x1, 14, 40,
     290, 100, L"", 0},
    {1003, ControlKind::Progress, kNamed, 0, L"MSCTLS_PROGRESS32", kChild | kVisible | kBorder, 14, 150, 290, 10, L"",
     0},
    {1002, ControlKind::IpAddress, kNamed, 0, L"SYSIPADDRESS32", kChild | kVisible | kTabStop, 14, 150, 100, 14, L"",
     0},
    {1007, ControlKind::Animation, kNamed, 0, L"SYSANIMATE32", kChild | kVisible | 0x1, 14, 118, 290, 12, L"", 0},
    {1040, ControlKind::Static, kNamed, 0, L"STATIC", kChild | kVisible, 14, 130, 290, 10,
     L"\u00dcn\u00efc\u00f8d\u00e9 \u30c6\u30b9\u30c8", 0},
};

std::unique_ptr<ResourceModule> windresModule(std::vector<uint8_t>& image) {
  image = testing::readFile(UI_TEST_RES);
  std::string error;
  auto module = ResourceModule::fromBytes(image.data(), image.size(), error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

TEST(DialogTemplateTest, ReadsEveryFieldWindresWrote) {
  std::vector<uint8_t> image;
  auto module = windresModule(image);
  ASSERT_NE(module, nullptr);
  DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(module->loadDialog(201, dialog, error)) << error;
  EXPECT_EQ(dialog.version, 1);
  EXPECT_EQ(dialog.signature, 0xFFFF);
  EXPECT_EQ(dialog.style, kDialogSetFont | kModalFrame | kPopup | kCaption | kSysMenu);
  EXPECT_EQ(dialog.exStyle, 0x100u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 317);
  EXPECT_EQ(dialog.cy, 193);
  EXPECT_EQ(dialog.menu.kind, TextOrOrdinal::Kind::None);
  EXPECT_EQ(dialog.windowClass.kind, TextOrOrdinal::Kind::None);
  EXPECT_EQ(dialog.title.text, L"Welcome");
  ASSERT_TRUE(dialog.hasFont);
  EXPECT_EQ(dialog.font.pointSize, 9);
  EXPECT_EQ(dialog.font.weight, 700);
  EXPECT_EQ(dialog.font.italic, 1);
  EXPECT_EQ(dialog.font.charset, 1);
  EXPECT_EQ(dialog.font.typeface, L"Tahoma");
  ASSERT_EQ(dialog.items.size(), std::size(kWelcomeItems));
  for (size_t i = 0; i < dialog.items.size(); ++i) {
    const DialogItem& item = dialog.items[i];
    const ExpectedItem& want = kWelcomeItems[i];
    SCOPED_TRACE("item " + std::to_string(want.id));
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(item.kind(), want.kind);
    EXPECT_EQ(item.windowClass.kind, want.classKind);
    if (want.classKind == kAtom) {
      EXPECT_EQ(item.windowClass.ordinal, want.atom);
    } else {
      EXPECT_EQ(item.windowClass.text, want.className);
    }
    EXPECT_EQ(item.style, want.style);
    EXPECT_EQ(item.exStyle, 0u);
    EXPECT_EQ(item.helpId, want.helpId);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_EQ(item.title.text, want.title);
    EXPECT_TRUE(item.extra.empty());
  }
}

TEST(DialogTemplateTest, TemplateWithoutFontBlockAndItemCreationData) {
  std::vector<uint8_t> image;
  auto module = windresModule(image);
  ASSERT_NE(module, nullptr);
  DialogTemplate plain;
  DialogTemplate withData;
  std::string error;
  ASSERT_TRUE(module->loadDialog(202, plain, error)) << error;
  EXPECT_FALSE(plain.hasFont);
  EXPECT_EQ(plain.style, kModalFrame | kPopup | kCaption);
  EXPECT_EQ(plain.x, 10);
  EXPECT_EQ(plain.y, 20);
  EXPECT_EQ(plain.title.text, L"No font");
  ASSERT_EQ(plain.items.size(), 2u);
  EXPECT_EQ(plain.items[0].id, 1039u);
  EXPECT_EQ(plain.items[1].title.text, L"OK");

  ASSERT_TRUE(module->loadDialog(203, withData, error)) << error;
  ASSERT_EQ(withData.items.size(), 4u);
  const DialogItem& data = withData.items[3];
  EXPECT_EQ(data.id, 1098u);
  EXPECT_EQ(data.kind(), ControlKind::Button);
  EXPECT_EQ(data.windowClass.text, L"BUTTON");
  EXPECT_EQ(data.extra, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0}));
}

TEST(DialogTemplateTest, StringsByNumberAndMissingOnesEmpty) {
  std::vector<uint8_t> image;
  auto module = windresModule(image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->loadString(1005), L"JEX Firmware Update");
  EXPECT_EQ(module->loadString(1009), L"First text");
  EXPECT_EQ(module->loadString(1031), L"Zweite Zeile \u2014 \u00e4\u00f6\u00fc");
  EXPECT_EQ(module->loadString(1075), L"\u30c6\u30ad\u30b9\u30c8");
  EXPECT_FALSE(module->hasString(1006));
  EXPECT_EQ(module->loadString(1006), L"");
  EXPECT_EQ(module->loadString(4000), L"");
}

TEST(DialogTemplateTest, EveryTruncationOfATemplateIsAnErrorNamingIt) {
  const std::vector<uint8_t> image = testing::readFile(UI_TEST_RES);
  const std::vector<uint8_t> full = testing::resourceData(image, kResourceTypeDialog, 201);
  ASSERT_FALSE(full.empty());
  for (size_t length = 0; length < full.size(); ++length) {
    // Padding after the last item's creation data is not part of the template.
    std::vector<uint8_t> cut;
    testing::appendResource(cut, kResourceTypeDialog, 201, std::vector<uint8_t>(full.begin(), full.begin() + length));
    std::string error;
    auto module = ResourceModule::fromBytes(cut.data(), cut.size(), error);
    ASSERT_NE(module, nullptr) << error;
    DialogTemplate dialog;
    EXPECT_FALSE(module->loadDialog(201, dialog, error)) << "length " << length;
    EXPECT_NE(error.find("dialog template 201 (RT_DIALOG 201)"), std::string::npos) << error;
  }
}

TEST(DialogTemplateTest, MalformedInputIsAnErrorThatNamesTheResource) {
  std::vector<uint8_t> classic;  // a DLGTEMPLATE without the extended signature
  testing::appendResource(classic, kResourceTypeDialog, 130, {0x00, 0x00, 0xC0, 0x80, 0, 0, 0, 0, 0, 0});
  std::vector<uint8_t> brokenStrings;  // block 64 claims a 40-unit string with 2 units present
  testing::appendResource(brokenStrings, kResourceTypeString, 64, {0, 0, 40, 0, 'a', 0, 'b', 0});
  std::vector<uint8_t> shortFile = testing::readFile(UI_TEST_RES);
  shortFile.resize(shortFile.size() - 10);

  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    bool loads;
    const char* message;
  } cases[] = {
      {"classic template", classic, true, "dialog template 130 (RT_DIALOG 130): not an extended dialog template"},
      {"missing template", classic, true, "dialog template 131 (RT_DIALOG 131): not in the module"},
      {"broken string table", brokenStrings, false, "string table block 64 (RT_STRING 64)"},
      {"file cut in an entry", shortFile, false, "(type 6, name 68): data of 40 bytes runs past the end"},
      {"header cut", std::vector<uint8_t>{0x10, 0, 0, 0, 0x20, 0}, false, "resource entry 0 at offset 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto module = ResourceModule::fromBytes(c.image.data(), c.image.size(), error);
    ASSERT_EQ(module != nullptr, c.loads) << error;
    if (module) {
      DialogTemplate dialog;
      const uint16_t id = std::string(c.name) == "missing template" ? 131 : 130;
      EXPECT_FALSE(module->loadDialog(id, dialog, error));
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace ui
