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

#include "lang/testing/LanguageContract.h"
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
#include "ui/testing/WindowManager.h"
#include "ui/testing/XScreen.h"
#include "ui/testing/Xvfb.h"
#include "ui/Styles.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kTemplates[] = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};
constexpr uint32_t kAnimationId = 1;
constexpr uint32_t kPollTimer = 99;
constexpr uint32_t kPollMs = 20;
// A dialog that nobody ends within this time ends itself, so that a failed drive fails the test
// instead of hanging it.
constexpr auto kDialogLimit = std::chrono::seconds(20);
constexpr int kResultTimedOut = 99;

std::string languageLibrary(const std::string& code) { return lang_testing::languageLibrary(JEX_LANG_DIR, code).string(); }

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
  // Set before the dialog runs: the title, the list's rows, the licence text, a tall bold
  // heading in place of the template's first text.
  std::wstring title;
  int rows = 2;
  std::wstring licence = L"Licence\r\n\r\nYou may use this firmware.";
  std::optional<int32_t> headingWeight;
  std::atomic<uint32_t> headingId{0};
  // The list's clicks: how many, and the item of the last.
  std::atomic<int> listClicks{0};
  std::atomic<int> clickedItem{kNoItem};
  // Control rectangles in client pixels, for a user who finds the window on the screen.
  std::map<uint32_t, Rect> rects;

 protected:
  bool onInitDialog() override {
    std::string error;
    EXPECT_TRUE(scaler_.apply(*window(), templateId(), kLayoutDpi, *gui().resources(), error)) << error;
    setTitle(title.empty() ? loadString(1005) : title);
    if (ListView* list = window()->listView(1004)) {
      list->insertColumn(0, L"Printer", 249, ColumnAlign::Left);
      list->insertColumn(1, L"Version", 200, ColumnAlign::Left);
      list->insertItem(0, L"Office printer (192.168.1.20)");
      list->setItemText(0, 1, L"K731_C011210_00");
      list->insertItem(1, L"Label printer");
      list->setItemText(1, 1, L"K731_D012410_00");
      for (int row = 2; row < rows; ++row) {
        list->insertItem(row, L"Printer " + std::to_wstring(row));
        list->setItemText(row, 1, L"K731_C0" + std::to_wstring(row));
      }
      list->setFullRowSelect(true);
      list->setShowSelectionAlways(true);
      list->setItemState(1, kItemSelected, kItemSelected);
    }
    if (ProgressBar* bar = window()->progressBar(1003)) bar->setPosition(40);
    if (IpAddressControl* entry = window()->ipAddress(1002)) entry->clear();
    if (window()->control(1000) != nullptr) setItemText(1000, licence);
    headingId = window()->controls().front()->id();
    if (headingWeight && window()->font()) {
      LogicalFont tall = headingFont(*window()->font(), true);
      tall.weight = *headingWeight;
      setItemFont(headingId, tall);
    }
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
      rects[control->id()] = r;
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
  void onNotify(uint32_t id, ListNotification) override {
    if (ListView* list = window()->listView(id)) clickedItem = list->selectionMark();
    ++listClicks;
  }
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

// A control's rectangle on the screen, from the user's thread once the dialog painted.
Rect controlOnScreen(const TemplateDialog& dialog, uint32_t id) {
  const Rect& r = dialog.rects.at(id);
  const Rect& window = dialog.onScreen;
  return Rect{window.left + r.left, window.top + r.top, window.left + r.right, window.top + r.bottom};
}

std::string pointIn(const Rect& r, int x, int y) { return std::to_string(r.left + x) + " " + std::to_string(r.top + y); }

// The largest share of dark pixels along a line below the rectangle's top (between the insets),
// short of its ends: about half along a dotted line.
double darkShareAlongTop(const Bitmap& shot, const Rect& r, int fromInset, int toInset) {
  double most = 0;
  for (int inset = fromInset; inset <= toInset; ++inset) {
    int dark = 0;
    int count = 0;
    for (int x = r.left + 4; x < r.right - 24; ++x) {
      dark += ui::dark(shot.at(x, r.top + inset)) ? 1 : 0;
      ++count;
    }
    if (count > 0) most = std::max(most, static_cast<double>(dark) / count);
  }
  return most;
}

std::wstring longLicence() {
  std::wstring text = L"Licence\r\n";
  for (int line = 1; line <= 60; ++line) text += L"\r\nParagraph " + std::to_wstring(line) + L" of the agreement.";
  return text;
}

// Runs the dialog while the user's thread plays `play` once it painted; gives the result.
int runWithUser(TemplateDialog& dialog, const std::function<void()>& play) {
  std::thread user([&] {
    if (waitFor([&] { return dialog.painted.load(); })) play();
  });
  const int result = dialog.doModal();
  user.join();
  return result;
}

// Arrows move the list's focus row without choosing; Space clicks the focus row, once.
TEST_F(DesktopBackendTest, ArrowsMoveTheListsFocusRowAndSpaceClicksIt) {
  useLanguage("en");
  TemplateDialog dialog(*gui_, 130, background_);
  dialog.rows = 5;
  int clicksAfterArrows = -1;
  EXPECT_EQ(runWithUser(dialog, [&] {
              xdotool("mousemove " + middleOf(dialog) + " key --delay 30 Down Down Up Down Down");
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              clicksAfterArrows = dialog.listClicks;
              xdotool("key --delay 30 space Return");
            }),
            kResultOk);
  EXPECT_EQ(clicksAfterArrows, 0);
  EXPECT_EQ(dialog.listClicks, 1);
  EXPECT_EQ(dialog.clickedItem, 3);
}

// The licence text and an overflowing list scroll by the wheel, their scroll bar's arrow and the
// keys: what they show changes, and a scroll bar shows beside the text.
TEST_F(DesktopBackendTest, TheLicenceTextAndTheListsScrollWithBarWheelAndKeys) {
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  struct ScrollCase {
    uint16_t templateId;
    uint32_t control;
    const char* how;
  };
  const ScrollCase cases[] = {{129, 1000, "wheel"}, {129, 1000, "bar"}, {129, 1000, "keys"},
                              {130, 1004, "wheel"}, {130, 1004, "bar"}, {130, 1004, "keys"}};
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.templateId) + " by " + c.how);
    TemplateDialog dialog(*gui_, c.templateId, background_);
    dialog.licence = longLicence();
    dialog.rows = 30;
    Bitmap before, after;
    runWithUser(dialog, [&] {
      const Rect r = controlOnScreen(dialog, c.control);
      before = screen.grab(r);
      const std::string how = c.how;
      if (how == "wheel") {
        xdotool("mousemove " + pointIn(r, r.width() / 2, r.height() / 2) + " click --repeat 3 5");
      } else if (how == "bar") {
        // The scroll bar's trough below its slider, on the right edge.
        xdotool("mousemove " + pointIn(r, r.width() - 9, r.height() * 3 / 4) + " click 1");
      } else {
        xdotool("mousemove " + middleOf(dialog) + " key --delay 30 End");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      after = screen.grab(r);
      xdotool("key Escape");
    });
    ASSERT_FALSE(before.pixels.empty());
    ASSERT_FALSE(after.pixels.empty());
    EXPECT_NE(before.pixels, after.pixels) << "nothing scrolled";
    // The bar: not the field's white down the right edge.
    int white = 0;
    for (int y = 2; y < after.height - 2; ++y) white += after.at(after.width - 9, y) == kWhite ? 1 : 0;
    EXPECT_LT(white, after.height / 4) << "no scroll bar";
  }
}

// The focused control shows a dotted rectangle (inside the licence text's frame, around the
// list's focus row) that goes when the focus moves on.
TEST_F(DesktopBackendTest, TheFocusedTextAndListShowTheirFocus) {
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  struct FocusCase {
    uint16_t templateId;
    uint32_t control;
    int fromInset;  // where the dotted line is below the control's top
    int toInset;
  };
  // Inside the licence text's frame; the list's first row, under the frame and the header (the
  // text height plus 6).
  const FocusCase cases[] = {{129, 1000, 1, 1}, {130, 1004, 18, 24}};
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.templateId);
    TemplateDialog dialog(*gui_, c.templateId, background_);
    double focused = 0, unfocused = 0;
    runWithUser(dialog, [&] {
      const Rect r = controlOnScreen(dialog, c.control);
      focused = darkShareAlongTop(screen.grab(Rect{0, 0, 1280, 1024}), r, c.fromInset, c.toInset);
      xdotool("mousemove " + middleOf(dialog) + " key Tab");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      unfocused = darkShareAlongTop(screen.grab(Rect{0, 0, 1280, 1024}), r, c.fromInset, c.toInset);
      xdotool("key Escape");
    });
    EXPECT_GT(focused, 0.4);
    EXPECT_LT(unfocused, 0.25);
  }
}

// The address field as an IP address control: typed parts, the caret across the parts, the note
// of a value above 255, and a pasted address (Ctrl+V, Shift+Insert, the middle button).
TEST_F(DesktopBackendTest, TheAddressFieldTakesKeysAndPastedAddresses) {
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  struct AddressCase {
    const char* clipboard;  // "primary:" for the selection the middle button pastes
    const char* keys;       // "click 2" for the middle button on the field
    std::array<uint8_t, 4> address;
    bool note;
  };
  const AddressCase cases[] = {
      {"", "1 9 2 1 6 8 0 0 1 0 1 0", {192, 168, 1, 10}, false},
      {"", "9 9 9", {255, 0, 0, 0}, true},
      {"", "1 0 period 1 BackSpace BackSpace BackSpace 7", {17, 0, 0, 0}, false},
      {"", "1 period 2 Home 9 End 3", {91, 2, 0, 3}, false},
      {"10.20.30.40", "ctrl+v", {10, 20, 30, 40}, false},
      {"172.16.0.1", "shift+Insert", {172, 16, 0, 1}, false},
      {"primary:10.0.0.9", "click 2", {10, 0, 0, 9}, false},
      {"printer", "ctrl+v 5", {5, 0, 0, 0}, false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.keys);
    std::string clip = c.clipboard;
    if (!clip.empty()) {
      const bool primary = clip.starts_with("primary:");
      if (primary) clip = clip.substr(8);
      ASSERT_EQ(std::system(("printf %s '" + clip + "' | xclip -selection " + (primary ? "primary" : "clipboard")).c_str()), 0);
    }
    TemplateDialog dialog(*gui_, 131, background_);
    bool noteShown = false;
    EXPECT_EQ(runWithUser(dialog, [&] {
                const Rect field = controlOnScreen(dialog, 1002);
                const std::string keys = c.keys;
                if (keys == "click 2") {
                  xdotool("mousemove " + pointIn(field, field.width() / 2, field.height() / 2) + " click 2");
                } else {
                  xdotool("mousemove " + middleOf(dialog) + " key --delay 30 " + keys);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const Bitmap below = screen.grab(Rect{field.left, field.bottom, field.right, field.bottom + 30});
                noteShown = std::count(below.pixels.begin(), below.pixels.end(), Color{255, 255, 225}) > 100;
                xdotool("key Return");
              }),
              kResultOk);
    EXPECT_EQ(dialog.address, c.address);
    EXPECT_EQ(noteShown, c.note);
  }
}

// A tall bold heading is drawn heavier than the same text at the same size in the regular
// weight, also where the bold font file carries regular outlines.
TEST_F(DesktopBackendTest, BoldHeadingsAreDrawnBold) {
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  for (const std::string code : {"en", "ja"}) {
    SCOPED_TRACE(code);
    useLanguage(code);
    int ink[2] = {0, 0};
    for (bool bold : {false, true}) {
      TemplateDialog dialog(*gui_, 129, background_);
      dialog.headingWeight = bold ? kFontWeightBold : kFontWeightNormal;
      runWithUser(dialog, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ink[bold] = inkIn(screen.grab(controlOnScreen(dialog, dialog.headingId)), Rect{0, 0, 2000, 2000}).pixels;
        xdotool("mousemove " + middleOf(dialog) + " key Escape");
      });
    }
    EXPECT_GT(ink[1], ink[0] * 5 / 4) << "regular " << ink[0] << ", bold " << ink[1];
  }
}

// Under a window manager. The user's thread finds the windows by their titles.
class UnderAWindowManager : public DesktopBackendTest {
 protected:
  unsigned long clientTitled(testing::XScreen& screen, const std::string& title) {
    unsigned long found = 0;
    waitFor([&] {
      const auto clients = screen.clientsTitled(title);
      found = clients.empty() ? 0 : clients.front();
      return found != 0;
    });
    return found;
  }
};

std::string pointInWindow(testing::XScreen& screen, unsigned long window, const Rect& control) {
  const Rect client = screen.clientRect(window);
  return std::to_string(client.left + (control.left + control.right) / 2) + " " +
         std::to_string(client.top + (control.top + control.bottom) / 2);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A dialog opened over another is its modal transient: the window manager keeps it above its
// owner (and gives it the keys), and the owner takes no click or close while it shows;
// afterwards it does.
TEST_F(UnderAWindowManager, ADialogOpenedOverAnotherIsItsModalTransient) {
  testing::WindowManager manager;
  ASSERT_TRUE(manager.running()) << "openbox could not be started";
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  TemplateDialog owner(*gui_, 130, background_);
  owner.title = L"Owner";
  TemplateDialog over(*gui_, 131, background_);
  over.title = L"Address";
  std::atomic<int> overResult{0};
  std::thread worker([&] {
    if (waitFor([&] { return owner.painted.load(); })) overResult = over.doModal();
  });
  unsigned long ownerWindow = 0, overWindow = 0, transient = 0;
  std::vector<std::string> state;
  bool overOnTop = false;
  bool ownerEndedWhileCovered = true;
  std::thread user([&] {
    if (!waitFor([&] { return over.painted.load(); })) return;
    ownerWindow = clientTitled(screen, "Owner");
    overWindow = clientTitled(screen, "Address");
    transient = screen.transientFor(overWindow);
    state = screen.atomNames(overWindow, "_NET_WM_STATE");
    // The owner brought forward (as Alt+Tab does) keeps the dialog above it.
    xdotool("windowactivate " + std::to_string(ownerWindow) + " 2>/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto stack = screen.stacking();
    const auto at = [&](unsigned long w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
    overOnTop = at(overWindow) > at(ownerWindow);
    // The dialog moved aside: the owner's buttons show, and take nothing.
    xdotool("windowmove " + std::to_string(overWindow) + " 700 500");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("mousemove " + pointInWindow(screen, ownerWindow, owner.rects.at(1066)) + " click 1");
    xdotool("mousemove " + pointInWindow(screen, ownerWindow, owner.rects.at(1)) + " click 1");
    screen.sendClose(ownerWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ownerEndedWhileCovered = owner.ended();
    screen.sendClose(overWindow);
    if (!waitFor([&] { return overResult.load() != 0; })) return;
    xdotool("mousemove " + pointInWindow(screen, ownerWindow, owner.rects.at(1066)) + " click 1");
  });
  EXPECT_EQ(owner.doModal(), 1066);
  user.join();
  worker.join();
  EXPECT_EQ(overResult, kResultClosed);
  EXPECT_NE(overWindow, 0u);
  EXPECT_EQ(transient, ownerWindow);
  EXPECT_TRUE(contains(state, "_NET_WM_STATE_MODAL"));
  EXPECT_TRUE(overOnTop);
  EXPECT_FALSE(ownerEndedWhileCovered);
}

// Each step is a new window: it shows where the user moved the previous one, minimised when that
// one was (until the user restores it); its class names the program, and its fixed size offers
// no maximising.
TEST_F(UnderAWindowManager, StepsShowWhereThePreviousStepStood) {
  testing::WindowManager manager;
  ASSERT_TRUE(manager.running()) << "openbox could not be started";
  useLanguage("en");
  testing::XScreen screen;
  ASSERT_TRUE(screen.open());
  TemplateDialog first(*gui_, 102, background_);
  first.title = L"First";
  TemplateDialog second(*gui_, 129, background_);
  second.title = L"Second";
  TemplateDialog third(*gui_, 133, background_);
  third.title = L"Third";
  TemplateDialog fourth(*gui_, 134, background_);
  fourth.title = L"Fourth";
  Rect moved, secondAt;
  std::vector<std::string> windowClass, actions;
  bool secondMinimized = false;
  bool thirdViewable = true;
  bool fourthRestored = false;
  std::thread user([&] {
    const unsigned long one = clientTitled(screen, "First");
    if (one == 0 || !waitFor([&] { return first.painted.load(); })) return;
    xdotool("windowmove " + std::to_string(one) + " 150 120");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    moved = screen.clientRect(one);
    screen.sendClose(one);
    const unsigned long two = clientTitled(screen, "Second");
    if (two == 0 || !waitFor([&] { return second.painted.load(); })) return;
    secondAt = screen.clientRect(two);
    windowClass = screen.windowClass(two);
    actions = screen.atomNames(two, "_NET_WM_ALLOWED_ACTIONS");
    xdotool("windowminimize " + std::to_string(two));
    // Seen on the X side: the dialog's own state belongs to the GUI thread.
    secondMinimized = waitFor([&] { return !screen.viewable(two); });
    screen.sendClose(two);
    const unsigned long three = clientTitled(screen, "Third");
    if (three == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    thirdViewable = screen.viewable(three);
    screen.sendClose(three);
    // Restored by the user, the step paints and the wizard is no longer minimised.
    const unsigned long four = clientTitled(screen, "Fourth");
    if (four == 0) return;
    xdotool("windowactivate " + std::to_string(four) + " 2>/dev/null");
    fourthRestored = waitFor([&] { return fourth.painted.load(); });
    screen.sendClose(four);
  });
  EXPECT_EQ(first.doModal(), kResultClosed);
  EXPECT_EQ(second.doModal(), kResultClosed);
  EXPECT_EQ(third.doModal(), kResultClosed);
  EXPECT_EQ(fourth.doModal(), kResultClosed);
  user.join();
  EXPECT_NE(moved, Rect{});
  EXPECT_EQ(secondAt, moved);
  EXPECT_EQ(windowClass, (std::vector<std::string>{program_invocation_short_name, "Ui_DesktopBackend_test"}));
  EXPECT_FALSE(actions.empty());
  EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
  EXPECT_TRUE(secondMinimized);
  EXPECT_FALSE(thirdViewable) << "the next step of a minimised wizard popped up";
  EXPECT_TRUE(fourthRestored);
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
