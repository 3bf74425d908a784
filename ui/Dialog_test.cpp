// Dialogs on the headless backend, played by control identifier under a fake clock: modal
// results, the cancel key and close box, timers, input to each kind of control, paint cycles,
// and a worker thread's dialog while the GUI thread runs one of its own.
#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "platform/testing/FakeClock.h"
#include "testing/TempDirectory.h"
#include "ui/Gui.h"
#include "ui/HeadlessBackend.h"
#include "ui/ResourceModule.h"
#include "ui/testing/FixedFontMetrics.h"
#include "ui/testing/PictureFiles.h"

namespace ui {
namespace {

constexpr uint16_t kRichTemplate = 201;   // every control class; buttons 1 (default) and 2
constexpr uint16_t kSimpleTemplate = 202;  // text 1039 and button 1

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module_ = ResourceModule::load(platform::fromUtf8(UI_TEST_LANGUAGE), error);
    ASSERT_NE(module_, nullptr) << error;
    gui_.setResourceModule(module_.get());
  }
  // The user's next action on the window of a template, once that window shows.
  void onWindow(uint16_t templateId, std::function<void(Window&)> action) {
    backend_.addStep([this, templateId, action] {
      Window* window = backend_.findWindow(templateId);
      if (window == nullptr || !window->visible()) return false;
      action(*window);
      return true;
    });
  }

  platform::FakeClock clock_;
  platform::ScopedClock scopedClock_{clock_};
  testing::FixedFontMetrics metrics_;
  HeadlessBackend backend_{&metrics_};
  Gui gui_{backend_};
  std::unique_ptr<ResourceModule> module_;
};

// The wizard's dialogs in miniature: the close box ends with 8, the cancel key is ignored.
class ClosingDialog : public Dialog {
 public:
  using Dialog::Dialog;

 protected:
  void onCancel() override {}
  void onClose() override {
    endDialog(kResultClosed);
    Dialog::onClose();
  }
};

TEST_F(DialogTest, ModalResultsFromButtonsKeysAndTheCloseBox) {
  struct Case {
    const char* name;
    bool closing;  // a ClosingDialog rather than the base
    std::function<void(Window&)> act;
    int result;
  } cases[] = {
      {"button 1", false, [](Window& w) { w.click(1); }, kResultOk},
      {"button 2", false, [](Window& w) { w.click(2); }, kResultCancel},
      {"Enter: the default button", false, [](Window& w) { w.pressKey(Key::Enter); }, kResultOk},
      {"Enter on the focused button 2", false,
       [](Window& w) {
         w.setFocus(w.control(2));
         w.pressKey(Key::Enter);
       },
       kResultCancel},
      {"Escape: the cancel command", false, [](Window& w) { w.pressKey(Key::Escape); }, kResultCancel},
      {"close box: the cancel command", false, [](Window& w) { w.requestClose(); }, kResultCancel},
      {"close box handled: 8 and it stays 8", true, [](Window& w) { w.requestClose(); }, kResultClosed},
      {"Escape ignored, then the close box", true,
       [](Window& w) {
         w.pressKey(Key::Escape);
         EXPECT_TRUE(w.visible());
         w.requestClose();
       },
       kResultClosed},
      {"a disabled default button ignores Enter and clicks", false,
       [](Window& w) {
         w.control(1)->enable(false);
         w.pressKey(Key::Enter);
         w.click(1);
         EXPECT_TRUE(w.visible());
         w.click(2);
       },
       kResultCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Dialog> dialog =
        c.closing ? std::make_unique<ClosingDialog>(gui_, kRichTemplate) : std::make_unique<Dialog>(gui_, kRichTemplate);
    onWindow(kRichTemplate, c.act);
    EXPECT_EQ(dialog->doModal(), c.result);
    EXPECT_EQ(dialog->window(), nullptr);
    EXPECT_TRUE(backend_.windows().empty());
  }
}

TEST_F(DialogTest, ADialogThatCannotBeMadeFailsWithTheReason) {
  Dialog missing(gui_, 999);
  EXPECT_EQ(missing.doModal(), kResultFailed);
  EXPECT_EQ(missing.error(), "dialog template 999 (RT_DIALOG 999): not in the module");
  Gui bare(backend_);
  Dialog noModule(bare, kSimpleTemplate);
  EXPECT_EQ(noModule.doModal(), kResultFailed);
  EXPECT_EQ(noModule.error(), "dialog template 202: no resource module");
}

// Counts timer messages and ends itself on the third of timer 1, like a dialog that polls.
class TimerDialog : public Dialog {
 public:
  using Dialog::Dialog;
  std::vector<std::pair<uint32_t, uint32_t>> seen;  // identifier, tick

 protected:
  bool onInitDialog() override {
    setTimer(1, 1000);
    setTimer(2, 2500);
    sendTimer(0);
    return true;
  }
  void onTimer(uint32_t id) override {
    seen.emplace_back(id, platform::clock().tickCount());
    if (id == 2) killTimer(2);
    if (id == 1 && ++ticks_ == 3) {
      killTimer(1);
      endDialog(kResultOk);
    }
  }

 private:
  int ticks_ = 0;
};

TEST_F(DialogTest, TimersRunOnTheClockAndTimerZeroAtOnce) {
  TimerDialog dialog(gui_, kSimpleTemplate);
  const uint32_t start = clock_.tickCount();
  EXPECT_EQ(dialog.doModal(), kResultOk);
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {
      {0, start}, {1, start + 1000}, {1, start + 2000}, {2, start + 2500}, {1, start + 3000}};
  EXPECT_EQ(dialog.seen, expected);
}

TEST_F(DialogTest, ControlsTakeInputAsOnScreen) {
  Dialog dialog(gui_, kRichTemplate);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  Window& window = *dialog.window();

  window.type(1000, L"typed");  // a read-only edit
  EXPECT_EQ(window.control(1000)->text(), L"");
  window.type(1002, L"192.168.300.7");
  std::array<uint8_t, 4> address{};
  EXPECT_EQ(window.ipAddress(1002)->address(address), 4);
  EXPECT_EQ(address, (std::array<uint8_t, 4>{192, 168, 255, 7}));
  window.type(1002, L"10.1");
  EXPECT_EQ(window.ipAddress(1002)->address(address), 2);
  EXPECT_EQ(address, (std::array<uint8_t, 4>{10, 1, 0, 0}));

  ProgressBar& progress = *window.progressBar(1003);
  progress.setPosition(140);
  EXPECT_EQ(progress.position(), 100);
  progress.setPosition(-3);
  EXPECT_EQ(progress.position(), 0);

  ListView& list = *window.listView(1004);
  list.insertColumn(0, L"Device", 249, ColumnAlign::Left);
  list.insertColumn(1, L"Version", 200, ColumnAlign::Left);
  for (int i = 0; i < 3; ++i) list.setItemText(list.insertItem(i, L"printer " + std::to_wstring(i)), 1, L"v");
  list.setItemState(0, kItemSelected | kItemFocused, kItemSelected | kItemFocused);
  window.clickListItem(1004, 2);
  EXPECT_EQ(list.selectedItems(), std::vector<int>{2});
  EXPECT_EQ(list.itemState(2), kItemSelected | kItemFocused);
  EXPECT_EQ(list.selectionMark(), 2);
  window.clickListItem(1004, kNoItem);
  EXPECT_EQ(list.selectedCount(), 0);
  EXPECT_EQ(list.selectionMark(), 2);
  EXPECT_EQ(list.itemText(1, 0), L"printer 1");
  list.deleteAllItems();
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(list.selectionMark(), kNoItem);

  AnimationControl* animation = window.animation(1007);
  std::string error;
  EXPECT_FALSE(animation->open(L"/nonexistent/trdrp.avi", error));
  EXPECT_EQ(error, "/nonexistent/trdrp.avi: cannot be opened");
  EXPECT_FALSE(animation->play(0, kLastFrame, kRepeatForever));

  Control& added = window.addControl(ControlKind::Animation, 1, kStyleVisible, Rect{14, 118, 459, 130});
  EXPECT_EQ(window.control(1)->kind(), ControlKind::Button);
  EXPECT_EQ(window.animation(1), &added);
  dialog.destroy();
  EXPECT_TRUE(backend_.windows().empty());
}

// An animation holds its clip's frames and plays them at the clip's pace, but never faster than
// a screen shows: a clip asking for no time between frames must not keep a core busy.
TEST_F(DialogTest, AnAnimationPlaysAtItsClipsPaceWithAFloor) {
  jex_testing::TempDirectory dir;
  Dialog dialog(gui_, kRichTemplate);
  ASSERT_TRUE(dialog.create()) << dialog.error();
  AnimationControl& animation = *dialog.window()->animation(1007);
  const std::vector<uint8_t> format = ui::testing::bitmapInfo(1, 1, 24);
  struct Case {
    uint32_t fileMicroseconds;
    std::chrono::microseconds played;
  } cases[] = {{0, kMinFrameInterval}, {1, kMinFrameInterval}, {125000, std::chrono::microseconds{125000}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileMicroseconds);
    const std::vector<uint8_t> clip = ui::testing::aviFile(c.fileMicroseconds, format, 3, {0, 0, 0, 0});
    jex_testing::writeFile(dir / "clip.avi", std::string(clip.begin(), clip.end()));
    std::string error;
    ASSERT_TRUE(animation.open(platform::fromUtf8((dir / "clip.avi").string()), error)) << error;
    EXPECT_EQ(animation.frames().size(), 3u);
    EXPECT_EQ(animation.frameInterval(), c.played);
  }
  // A clip past the bounds leaves nothing open, the earlier clip included.
  const std::vector<uint8_t> tooLong = ui::testing::aviFile(0, format, kMaxClipFrames + 1, {0, 0, 0, 0});
  jex_testing::writeFile(dir / "clip.avi", std::string(tooLong.begin(), tooLong.end()));
  std::string error;
  EXPECT_FALSE(animation.open(platform::fromUtf8((dir / "clip.avi").string()), error));
  EXPECT_EQ(error, (dir / "clip.avi").string() + ": AVI file of more than 500 frames");
  EXPECT_FALSE(animation.isOpen());
  EXPECT_TRUE(animation.frames().empty());
  dialog.destroy();
}

// Paints a picture as its background and answers white behind every control.
class PictureDialog : public Dialog {
 public:
  PictureDialog(Gui& gui, uint16_t id, const Bitmap* picture) : Dialog(gui, id), picture_(picture) {}

 protected:
  bool onEraseBackground(Canvas& canvas) override {
    if (picture_ == nullptr) return false;
    canvas.drawBitmap(*picture_, 0, 0, picture_->width, picture_->height);
    return true;
  }
  std::optional<Color> onControlColor(const Control&) override { return kWhite; }

 private:
  const Bitmap* picture_;
};

TEST_F(DialogTest, PaintCyclesAskTheDialogForTheBackground) {
  Bitmap picture{2, 1, {kWhite, Color{1, 2, 3}}};
  PictureDialog painted(gui_, kSimpleTemplate, &picture);
  PictureDialog unpainted(gui_, kSimpleTemplate, nullptr);
  ASSERT_TRUE(painted.create());
  ASSERT_TRUE(unpainted.create());

  RecordingCanvas canvas;
  painted.window()->paint(canvas, kHeadlessFace);
  ASSERT_EQ(canvas.bitmaps.size(), 1u);
  EXPECT_EQ(canvas.bitmaps[0].bitmap, &picture);
  EXPECT_EQ(canvas.bitmaps[0].x, 0);
  EXPECT_EQ(canvas.bitmaps[0].width, 2);
  EXPECT_TRUE(canvas.fills.empty());
  EXPECT_EQ(painted.window()->controlBackground(*painted.window()->control(1039)), kWhite);

  RecordingCanvas plain;
  unpainted.window()->paint(plain, kHeadlessFace);
  ASSERT_EQ(plain.fills.size(), 1u);
  EXPECT_EQ(plain.fills[0].rect, unpainted.window()->clientRect());

  RecordingCanvas minimised;
  painted.window()->setMinimized(true);
  painted.window()->paint(minimised, kHeadlessFace);
  EXPECT_TRUE(minimised.bitmaps.empty());
  EXPECT_TRUE(minimised.fills.empty());
}

TEST_F(DialogTest, AWorkersDialogRunsOnTheGuiThreadWhileItsOwnRuns) {
  // The GUI thread's dialog polls like a status dialog; the worker's dialog opens over it.
  class Polling : public Dialog {
   public:
    using Dialog::Dialog;
    int polls = 0;

   protected:
    bool onInitDialog() override {
      setTimer(1, 1000);
      return true;
    }
    void onTimer(uint32_t) override { ++polls; }
  };
  Polling main(gui_, kRichTemplate);
  Dialog asked(gui_, kSimpleTemplate);
  std::atomic<int> workerResult{0};
  std::thread::id ranOn;
  std::thread worker;
  onWindow(kRichTemplate, [&](Window&) {
    worker = std::thread([&] { workerResult = asked.doModal(); });
  });
  int pollsWhenAsked = -1;
  backend_.addStep([&] {
    Window* window = backend_.findWindow(kSimpleTemplate);
    if (window == nullptr) return false;
    // The GUI thread's dialog keeps polling while the worker's is open.
    if (pollsWhenAsked < 0) pollsWhenAsked = main.polls;
    if (main.polls == pollsWhenAsked) return false;
    ranOn = std::this_thread::get_id();
    EXPECT_TRUE(backend_.findWindow(kRichTemplate)->visible());
    window->click(1);
    return true;
  });
  backend_.addStep([&] {
    if (workerResult == 0) return false;  // asked again until the worker has its answer
    backend_.findWindow(kRichTemplate)->click(2);
    return true;
  });
  EXPECT_EQ(main.doModal(), kResultCancel);
  worker.join();
  EXPECT_EQ(workerResult, kResultOk);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace ui
