// The layout scaler: the font it makes, the window size with its frame, the placement of the
// controls and where it stops, restore; and the base units FreeType gives for the fonts the
// templates name.
#include "ui/DialogLayoutScaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Text.h"
#include "ui/Dialog.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/Gui.h"
#include "ui/HeadlessBackend.h"
#include "ui/ResourceModule.h"
#include "ui/testing/FixedFontMetrics.h"

namespace ui {
namespace {

class ScalerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = ResourceModule::load(platform::fromUtf8(UI_TEST_LANGUAGE), error);
    ASSERT_NE(module_, nullptr) << error;
    gui_.setResourceModule(module_.get());
  }

  testing::FixedFontMetrics metrics_;
  HeadlessBackend backend_{&metrics_};
  Gui gui_{backend_};
  std::unique_ptr<ResourceModule> module_;
};

TEST_F(ScalerTest, TheFontComesFromTheTemplateOrIsEightPointTahoma) {
  struct Case {
    uint16_t templateId;
    double dpi;
    LogicalFont font;
  } cases[] = {
      {202, 96.0, LogicalFont{-11, 400, false, 1, L"Tahoma"}},  // no font block
      {201, 96.0, LogicalFont{-12, 700, true, 1, L"Tahoma"}},   // 9 points, bold italic
      {201, 120.0, LogicalFont{-15, 700, true, 1, L"Tahoma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    Dialog dialog(gui_, c.templateId);
    ASSERT_TRUE(dialog.create()) << dialog.error();
    DialogLayoutScaler scaler;
    std::string error;
    ASSERT_TRUE(scaler.apply(*dialog.window(), c.templateId, c.dpi, *module_, error)) << error;
    EXPECT_EQ(scaler.createdFont(), c.font);
    EXPECT_EQ(dialog.window()->font(), c.font);
    EXPECT_EQ(metrics_.lastFont, c.font);
    EXPECT_EQ(dialog.window()->control(1)->font(), c.font);
  }
}

TEST_F(ScalerTest, SizesTheWindowWithItsFrameAndPlacesEveryControl) {
  Dialog dialog(gui_, 202);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  Window& window = *dialog.window();
  window.move(Rect{100, 50, 140, 90});
  DialogLayoutScaler scaler;
  std::string error;
  ASSERT_TRUE(scaler.apply(window, 202, 96.0, *module_, error)) << error;
  // Base units 6 x 13: 200 x 100 dialog units are 300 x 163 pixels (162.5 rounds up); the
  // frame is 3 pixels with a 20-pixel caption.
  EXPECT_EQ(window.clientRect(), (Rect{0, 0, 300, 163}));
  EXPECT_EQ(window.windowRect(), (Rect{100, 50, 100 + 3 + 300 + 3, 50 + 23 + 163 + 3}));
  // "Text", 1039, 7, 7, 186, 8 and "OK", 1, 143, 79, 50, 14.
  EXPECT_EQ(window.control(1039)->rect(), (Rect{11, 11, 11 + 279, 11 + 13}));
  EXPECT_EQ(window.control(1)->rect(), (Rect{215, 128, 215 + 75, 128 + 23}));
}

TEST_F(ScalerTest, PlacementStopsAtTheFirstControlTheWindowLacks) {
  Dialog dialog(gui_, 202);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  Window& window = *dialog.window();
  const Rect okBefore = window.control(1)->rect();
  DialogLayoutScaler scaler;
  std::string error;
  // 203 lists 1039, then 1099 (not in a window of 202), then 1 elsewhere.
  ASSERT_TRUE(scaler.apply(window, 203, 96.0, *module_, error)) << error;
  EXPECT_EQ(window.control(1039)->rect(), (Rect{15, 16, 15 + 150, 16 + 26}));
  EXPECT_EQ(window.control(1)->rect(), okBefore);
  EXPECT_EQ(window.control(1)->font(), std::nullopt);
}

TEST_F(ScalerTest, RestoreGivesBackThePreviousFontsAndApplyRestoresFirst) {
  Dialog dialog(gui_, 202);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  Window& window = *dialog.window();
  const LogicalFont earlier{-20, 400, false, 1, L"Earlier"};
  window.setFont(earlier);
  DialogLayoutScaler scaler;
  std::string error;
  ASSERT_TRUE(scaler.apply(window, 201, 96.0, *module_, error)) << error;
  ASSERT_TRUE(scaler.apply(window, 202, 96.0, *module_, error)) << error;
  EXPECT_EQ(scaler.previousFont(), earlier);
  scaler.restore();
  EXPECT_EQ(window.font(), earlier);
  EXPECT_EQ(window.control(1039)->font(), earlier);
  EXPECT_EQ(window.control(1)->font(), earlier);
  EXPECT_EQ(scaler.createdFont(), std::nullopt);
  EXPECT_EQ(scaler.window(), nullptr);
  scaler.restore();
}

TEST_F(ScalerTest, AMissingTemplateLeavesTheWindowAsItWas) {
  Dialog dialog(gui_, 202);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  const Rect before = dialog.window()->windowRect();
  DialogLayoutScaler scaler;
  std::string error;
  EXPECT_FALSE(scaler.apply(*dialog.window(), 999, 96.0, *module_, error));
  EXPECT_EQ(error, "dialog template 999 (RT_DIALOG 999): not in the module");
  EXPECT_EQ(dialog.window()->windowRect(), before);
  EXPECT_EQ(dialog.window()->font(), std::nullopt);
}

TEST(FreeTypeFontMetricsTest, BaseUnitsOfTheTemplateFonts) {
  FreeTypeFontMetrics metrics;
  struct Case {
    const wchar_t* face;
    int32_t height;
    const char* file;  // the end of the font file's path
    int baseX;
    int baseY;
  } cases[] = {
      // 8-point Tahoma at 96 dpi, the Western templates' font: 6 x 13 as on Windows.
      {L"Tahoma", -11, "/tahoma.ttf", 6, 13},
      {L"MS Shell Dlg", -11, "/tahoma.ttf", 6, 13},
      {L"MS Shell Dlg 2", -11, "/tahoma.ttf", 6, 13},
      // The CJK templates' faces at 9 points, through Noto Sans CJK: 7 x 17.
      {L"Meiryo UI", -12, "/NotoSansCJK-Regular.ttc", 7, 17},
      {L"Microsoft YaHei", -12, "/NotoSansCJK-Regular.ttc", 7, 17},
      {L"Microsoft JhengHei", -12, "/NotoSansCJK-Regular.ttc", 7, 17},
      {L"Malgun Gothic", -12, "/NotoSansCJK-Regular.ttc", 7, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::toUtf8(c.face) + " " + std::to_string(c.height));
    LogicalFont font{c.height, 400, false, 1, c.face};
    FontFile file;
    ASSERT_TRUE(metrics.fontFile(font, file));
    EXPECT_TRUE(file.path.ends_with(c.file)) << file.path;
    BaseUnits units;
    ASSERT_TRUE(measureBaseUnits(metrics, font, units));
    EXPECT_EQ(units.x, c.baseX);
    EXPECT_EQ(units.y, c.baseY);
  }
}

TEST(FreeTypeFontMetricsTest, EastAsianFacesMapToNotoCjk) {
  FreeTypeFontMetrics metrics;
  const wchar_t* faces[] = {L"MS UI Gothic", L"SimSun", L"PMingLiU", L"Gulim", L"Noto Sans CJK JP"};
  for (const wchar_t* face : faces) {
    FontFile file;
    ASSERT_TRUE(metrics.fontFile(LogicalFont{-12, 400, false, 1, face}, file));
    EXPECT_NE(file.path.find("NotoSansCJK"), std::string::npos) << platform::toUtf8(face) << ": " << file.path;
    BaseUnits units;
    EXPECT_TRUE(measureBaseUnits(metrics, LogicalFont{-12, 400, false, 1, face}, units));
  }
}

}  // namespace
}  // namespace ui
