// The desktop backend on a private X server: the wizard's raw templates of several languages
// open at their laid-out size over the background picture with their texts drawn, the keys and
// the mouse reach the dialogs, and a worker thread's dialog runs while the main thread's dialog
// is open. Screenshots of every template go to build/screenshots/<language>/<template>.png.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "testing/ScopedEnvironment.h"
#include "ui/AnimationControl.h"
#include "ui/Bitmap.h"
#include "ui/DesktopBackendLoader.h"
#include "ui/Dialog.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/DialogLayoutScaler.h"
#include "ui/DialogUnits.h"
#include "ui/Gui.h"
#include "ui/ResourceModule.h"
#include "ui/Window.h"
#include "ui/testing/XScreen.h"
#include "ui/testing/Xvfb.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kTemplates[] = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};
constexpr uint32_t kAnimationId = 1;
constexpr uint32_t kAnimationCentre = 0x0001;  // ACS_CENTER
constexpr uint32_t kPollTimer = 99;
constexpr uint32_t kPollMs = 20;
// A dialog that nobody ends within this time ends itself, so that a failed drive fails the test
// instead of hanging it.
constexpr auto kDialogLimit = std::chrono::seconds(20);
constexpr int kResultTimedOut = 99;

std::string languageLibrary(const std::string& code) { return std::string(JEX_LANG_DIR) + "/" + code + "/lang.so"; }

Rect screenRect(const Window& window) {
  const Point origin = window.clientToScreen(Point{0, 0});
  const Rect client = window.clientRect();
  return Rect{origin.x, origin.y, origin.x + client.width(), origin.y + client.height()};
}

// A raw wizard template as the wizard's dialogs show it: laid out at 96 dpi, the background
// picture at (0, 0), white control backgrounds, some content in the lists, the bar, the address
// and the licence, and the searching animation in the device selection.
class TemplateDialog final : public Dialog {
 public:
  TemplateDialog(Gui& gui, uint16_t templateId, const Bitmap& background) : Dialog(gui, templateId), background_(background) {}

  // Set on the first paint, after the places where the user finds the window and its controls on
  // the screen: the user's thread reads those once it sees painted, and the GUI thread, which
  // goes on to end the dialog and drop its window, no longer writes them.
  std::atomic<bool> painted{false};
  Rect onScreen;
  std::map<uint32_t, Point> centres;
  std::atomic<int> timerTicks{0};
  std::array<uint8_t, 4> address{};

 protected:
  bool onInitDialog() override {
    std::string error;
    EXPECT_TRUE(scaler_.apply(*window(), templateId(), kLayoutDpi, *gui().resources(), error)) << error;
    setTitle(loadString(1005));
    if (ListView* list = window()->listView(1004)) {
      list->insertColumn(0, L"Printer", 249, ColumnAlign::Left);
      list->insertColumn(1, L"Version", 200, ColumnAlign::Left);
      list->insertItem(0, L"Office printer (192.168.1.20)");
      list->setItemText(0, 1, L"K731_C011210_00");
      list->insertItem(1, L"Label printer");
      list->setItemText(1, 1, L"K731_D012410_00");
      list->setFullRowSelect(true);
      list->setShowSelectionAlways(true);
      list->setItemState(1, kItemSelected, kItemSelected);
    }
    if (ProgressBar* bar = window()->progressBar(1003)) bar->setPosition(40);
    if (IpAddressControl* entry = window()->ipAddress(1002)) entry->clear();
    if (window()->control(1000) != nullptr) setItemText(1000, L"Licence\r\n\r\nYou may use this firmware.");
    if (templateId() == 130) {
      auto& animation = static_cast<AnimationControl&>(window()->addControl(
          ControlKind::Animation, kAnimationId, kStyleVisible | kAnimationCentre, Rect{14, 118, 459, 130}));
      std::string error;
      EXPECT_TRUE(animation.open(platform::fromUtf8(JEX_ANIMATION), error)) << error;
      animation.play(0, kLastFrame, kRepeatForever);
    }
    started_ = Clock::now();
    setTimer(kPollTimer, kPollMs);
    return true;
  }
  bool onEraseBackground(Canvas& canvas) override {
    canvas.drawBitmap(background_, 0, 0, background_.width, background_.height);
    return true;
  }
  std::optional<Color> onControlColor(const Control&) override { return kWhite; }
  void onPaint(Canvas&) override {
    if (painted) return;
    onScreen = screenRect(*window());
    for (const auto& control : window()->controls()) {
      const Rect& r = control->rect();
      centres[control->id()] = window()->clientToScreen(Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    painted = true;
  }
  void onTimer(uint32_t) override {
    ++timerTicks;
    if (Clock::now() - started_ > kDialogLimit) endDialog(kResultTimedOut);
  }
  void onOK() override {
    if (IpAddressControl* entry = window()->ipAddress(1002)) entry->address(address);
    endDialog(kResultOk);
  }
  void onCommand(uint32_t id) override {
    if (id == kIdOk || id == kIdCancel) {
      Dialog::onCommand(id);
    } else {
      endDialog(static_cast<int>(id));
    }
  }
  void onClose() override { endDialog(kResultClosed); }
  void onDestroy() override { scaler_.restore(); }

 private:
  const Bitmap& background_;
  DialogLayoutScaler scaler_;
  Clock::time_point started_;
};

bool dark(Color c) { return c.red * 299 + c.green * 587 + c.blue * 114 < 128 * 1000; }

struct Ink {
  int pixels = 0;
  int distinctColumns = 0;  // different columns of ink: few when every glyph is the same box
};

Ink inkIn(const Bitmap& shot, const Rect& r) {
  Ink ink;
  std::set<std::vector<bool>> columns;
  for (int x = std::max(0, r.left); x < std::min(shot.width, r.right); ++x) {
    std::vector<bool> column;
    bool any = false;
    for (int y = std::max(0, r.top); y < std::min(shot.height, r.bottom); ++y) {
      const bool d = dark(shot.at(x, y));
      column.push_back(d);
      any = any || d;
      ink.pixels += d ? 1 : 0;
    }
    if (any) columns.insert(column);
  }
  ink.distinctColumns = static_cast<int>(columns.size());
  return ink;
}

bool insideAnyControl(const Window& window, int x, int y) {
  for (const auto& control : window.controls()) {
    const Rect& r = control->rect();
    if (control->visible() && x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom) return true;
  }
  return false;
}

// Background points (every 5th pixel outside every control) that do not show the picture.
int backgroundMismatches(const Window& window, const Bitmap& shot, const Bitmap& background) {
  int mismatches = 0;
  for (int y = 0; y < shot.height && y < background.height; y += 5) {
    for (int x = 0; x < shot.width && x < background.width; x += 5) {
      if (!insideAnyControl(window, x, y) && !(shot.at(x, y) == background.at(x, y))) ++mismatches;
    }
  }
  return mismatches;
}

void runFor(Gui& gui, std::chrono::milliseconds time) {
  const auto until = Clock::now() + time;
  gui.runUntil([&] { return Clock::now() >= until; });
}

void xdotool(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

bool waitFor(const std::function<bool()>& done) {
  const auto until = Clock::now() + kDialogLimit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// One X server and one backend for the whole test process: FLTK keeps its display connection.
class DesktopEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override {
    server = std::make_unique<testing::Xvfb>();
    std::string error;
    ASSERT_TRUE(loadBitmapFile(platform::fromUtf8(JEX_BACKGROUND), background, error)) << error;
  }
  void TearDown() override {
    backend.reset();
    server.reset();
  }
  std::unique_ptr<testing::Xvfb> server;
  std::unique_ptr<Backend> backend;
  Bitmap background;
};
DesktopEnvironment* const environment =
    static_cast<DesktopEnvironment*>(::testing::AddGlobalTestEnvironment(new DesktopEnvironment));

class DesktopBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(environment->server->display().empty()) << "no Xvfb could be started";
    if (!environment->backend) {
      std::string error;
      environment->backend = loadDesktopBackend(platform::fromUtf8(GUI_DESKTOP_MODULE), error);
      ASSERT_NE(environment->backend, nullptr) << error;
    }
    gui_ = std::make_unique<Gui>(*environment->backend);
  }

  void useLanguage(const std::string& code) {
    std::string error;
    module_ = ResourceModule::load(platform::fromUtf8(languageLibrary(code)), error);
    ASSERT_NE(module_, nullptr) << error;
    gui_->setResourceModule(module_.get());
  }

  const Bitmap& background_ = environment->background;
  std::unique_ptr<Gui> gui_;
  std::unique_ptr<ResourceModule> module_;
};

class DesktopTemplates : public DesktopBackendTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DesktopTemplates, EveryTemplateOpensAtItsSizeOverThePictureWithItsTexts) {
  const std::string code = GetParam();
  useLanguage(code);
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  const std::filesystem::path shots = std::filesystem::path(JEX_SCREENSHOT_DIR) / code;
  std::filesystem::create_directories(shots);
  for (uint16_t id : kTemplates) {
    SCOPED_TRACE(code + " template " + std::to_string(id));
    TemplateDialog dialog(*gui_, id, background_);
    ASSERT_TRUE(dialog.create()) << dialog.error();
    dialog.show(true);
    gui_->runUntil([&] { return dialog.painted.load() || dialog.ended(); });
    const Window& window = *dialog.window();
    const Rect onScreen = screenRect(window);

    // The picture shows beside the controls once the window is on screen.
    Bitmap shot;
    for (int attempt = 0; attempt < 100; ++attempt) {
      shot = screen.grab(onScreen);
      if (!shot.pixels.empty() && backgroundMismatches(window, shot, background_) == 0) break;
      runFor(*gui_, std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(shot.pixels.empty());
    EXPECT_EQ(backgroundMismatches(window, shot, background_), 0);

    // The X window has the laid-out size, inside the picture and short of it by less than one
    // dialog unit of the template's font; the Western fonts fill it exactly.
    EXPECT_NE(screen.windowAt(onScreen), 0u) << "no X window at the dialog's rectangle";
    DialogTemplate layout;
    std::string error;
    ASSERT_TRUE(module_->loadDialog(id, layout, error)) << error;
    BaseUnits units;
    ASSERT_TRUE(measureBaseUnits(environment->backend->fontMetrics(), templateFont(layout, kLayoutDpi), units));
    EXPECT_LE(onScreen.width(), background_.width);
    EXPECT_LE(onScreen.height(), background_.height);
    EXPECT_GT(onScreen.width(), background_.width - units.x / 4.0);
    EXPECT_GT(onScreen.height(), background_.height - units.y / 8.0);
    if (code == "en" || code == "de") {
      EXPECT_EQ(onScreen.width(), background_.width);
      EXPECT_EQ(onScreen.height(), background_.height);
    }

    // Every text is drawn, and drawn as different glyphs, not as a row of equal boxes.
    for (const auto& control : window.controls()) {
      if (control->text().empty() || control->kind() == ControlKind::Edit) continue;
      SCOPED_TRACE("control " + std::to_string(control->id()));
      const Ink ink = inkIn(shot, control->rect());
      EXPECT_GT(ink.pixels, 0);
      if (control->text().size() >= 8) {
        EXPECT_GE(ink.distinctColumns, 12);
      }
    }

    const std::string file = (shots / (std::to_string(id) + ".png")).string();
    const std::string crop = std::to_string(onScreen.width()) + "x" + std::to_string(onScreen.height()) + "+" +
                             std::to_string(onScreen.left) + "+" + std::to_string(onScreen.top);
    EXPECT_EQ(std::system(("import -window root -crop " + crop + " +repage " + file).c_str()), 0);
    dialog.destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DesktopTemplates, ::testing::Values("en", "de", "ja", "zh_TW"),
                         [](const auto& info) { return info.param; });

// The control's centre on the screen, as xdotool takes it, from the user's thread.
std::string centreOf(const TemplateDialog& dialog, uint32_t id) {
  const Point p = dialog.centres.at(id);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string middleOf(const TemplateDialog& dialog) {
  const Rect& r = dialog.onScreen;
  return std::to_string((r.left + r.right) / 2) + " " + std::to_string(r.top + 4);
}

struct KeyCase {
  uint16_t templateId;
  const char* keys;
  int result;
};

TEST_F(DesktopBackendTest, KeysReachTheDialog) {
  useLanguage("en");
  const KeyCase cases[] = {
      {102, "Return", kResultOk},                 // the default button
      {129, "Escape", kResultCancel},             // the cancel key
      {129, "Tab Tab Return", kResultCancel},     // the licence text, then the agree button, then decline
      {131, "1 9 2 period 1 6 8 period 0 period 7 Return", kResultOk},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.templateId) + ": " + c.keys);
    TemplateDialog dialog(*gui_, c.templateId, background_);
    std::thread user([&] {
      if (!waitFor([&] { return dialog.painted.load(); })) return;
      // Without a window manager the keyboard follows the pointer.
      xdotool("mousemove " + middleOf(dialog) + " key --delay 30 " + c.keys);
    });
    EXPECT_EQ(dialog.doModal(), c.result);
    user.join();
    if (c.templateId == 131) {
      EXPECT_EQ(dialog.address, (std::array<uint8_t, 4>{192, 168, 0, 7}));
    }
  }
}

// The update worker's dialog runs while the status dialog is open on the main thread: the worker
// waits for its result, the status dialog's timers keep running, and both end as their user
// chose (a click on the worker's second button, then the close box of the status window).
TEST_F(DesktopBackendTest, WorkerDialogRunsWhileTheMainDialogIsOpen) {
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  TemplateDialog status(*gui_, 132, background_);
  TemplateDialog error(*gui_, 135, background_);
  std::atomic<int> workerResult{0};
  std::atomic<int> statusTicksDuringError{0};
  std::thread worker([&] {
    if (!waitFor([&] { return status.painted.load(); })) return;
    workerResult = error.doModal();
  });
  std::thread user([&] {
    if (!waitFor([&] { return error.painted.load(); })) return;
    const int ticksBefore = status.timerTicks;
    xdotool("mousemove " + centreOf(error, 1066) + " click 1");
    if (!waitFor([&] { return workerResult.load() != 0; })) return;
    statusTicksDuringError = status.timerTicks - ticksBefore;
    screen.sendClose(screen.windowAt(status.onScreen));
  });
  EXPECT_EQ(status.doModal(), kResultClosed);
  user.join();
  worker.join();
  EXPECT_EQ(workerResult, 1066);
  EXPECT_GT(statusTicksDuringError, 0);
}

// The desktop measures as the headless layout does; 8-point Tahoma at 96 dpi gives Windows' 6 x 13,
// the CJK faces at 9 points (Noto Sans CJK) 7 x 17.
TEST_F(DesktopBackendTest, MeasuresTheBaseUnitsOfTheLayout) {
  FreeTypeFontMetrics headless;
  const LogicalFont fonts[] = {{-11, kFontWeightNormal, false, kDefaultCharset, L"Tahoma"},
                               {-12, kFontWeightNormal, false, kDefaultCharset, L"Meiryo UI"},
                               {-12, kFontWeightNormal, false, kDefaultCharset, L"PMingLiU"}};
  for (const LogicalFont& font : fonts) {
    BaseUnits desktop, reference;
    ASSERT_TRUE(measureBaseUnits(environment->backend->fontMetrics(), font, desktop));
    ASSERT_TRUE(measureBaseUnits(headless, font, reference));
    EXPECT_EQ(desktop.x, reference.x);
    EXPECT_EQ(desktop.y, reference.y);
    std::printf("%s %d: base units %d x %d\n", platform::toUtf8(font.face).c_str(), font.height, desktop.x, desktop.y);
  }
  BaseUnits tahoma, cjk;
  ASSERT_TRUE(measureBaseUnits(environment->backend->fontMetrics(), fonts[0], tahoma));
  EXPECT_EQ(tahoma.x, 6);
  EXPECT_EQ(tahoma.y, 13);
  ASSERT_TRUE(measureBaseUnits(environment->backend->fontMetrics(), fonts[1], cjk));
  EXPECT_EQ(cjk.x, 7);
  EXPECT_EQ(cjk.y, 17);
}

TEST(DesktopBackendLoader, NamesTheMissingModuleOrDisplay) {
  std::string error;
  EXPECT_EQ(loadDesktopBackend(L"/nonexistent/GuiDesktop.so", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/GuiDesktop.so cannot be loaded"), std::string::npos) << error;

  jex_testing::ScopedEnvironment environment;
  environment.set("DISPLAY", nullptr);
  EXPECT_EQ(loadDesktopBackend(platform::fromUtf8(GUI_DESKTOP_MODULE), error), nullptr);
  EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

}  // namespace
}  // namespace ui
