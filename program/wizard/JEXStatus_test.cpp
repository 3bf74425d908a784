// The status dialog polls the progress that the update worker writes: it ends by itself at 100,
// at once when the worker was faster than the dialog, and a worker's error dialog can open and
// be answered while it is modal. Neither a key nor the close box ends it before the update has.
#include "program/wizard/JEXStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "program/wizard/DialogResources.h"
#include "program/wizard/JEXError.h"
#include "program/wizard/testing/WizardFixture.h"
#include "ui/ProgressBar.h"

namespace wizard {
namespace {

using ui::Window;

class JEXStatusTest : public wizard_testing::WizardFixture {
 protected:
  JEXStatusTest() {
    JEXDevice first;
    first.name = L"Q300";
    options.addDeviceToList(first);
    JEXDevice attached;
    attached.name = L"Q400";
    attached.type = device_type::kPort;
    attached.portName = L"USB001";
    options.addDeviceToList(attached);
    context.currentIndex = 1;
  }

  ui::ProgressBar& bar() { return *backend.findWindow(dialog_template::kStatus)->progressBar(control::kProgress); }
};

TEST_F(JEXStatusTest, ProgressAlreadyCompleteEndsAtTheFirstImmediateMessage) {
  context.updateProgress = 100;
  JEXStatus status(context);
  EXPECT_EQ(context.updateProgress, 0);  // making the dialog starts the count again
  context.updateProgress = 100;
  const uint32_t start = clock.tickCount();
  EXPECT_EQ(status.doModal(), ui::kResultOk);
  EXPECT_EQ(clock.tickCount(), start);
}

TEST_F(JEXStatusTest, ProgressFromTheWorkerMovesTheBarUntilItReaches100) {
  JEXStatus status(context);
  std::promise<void> report40;
  std::promise<void> report100;
  std::thread worker([&] {
    report40.get_future().wait();
    context.updateProgress = 40;
    report100.get_future().wait();
    context.updateProgress = 100;
  });
  const uint32_t start = clock.tickCount();
  onWindow(dialog_template::kStatus, [&](Window& window) {
    EXPECT_EQ(textOf(window, control::kText1), text(1017) + L" USB001");
    EXPECT_EQ(bar().low(), 0);
    EXPECT_EQ(bar().high(), 100);
  });
  // Silence from the worker keeps the bar at 0 and the dialog open, second after second.
  when([&] { return clock.tickCount() - start >= 5000; },
       [&] {
         EXPECT_EQ(bar().position(), 0);
         EXPECT_TRUE(bar().owner().visible());
         report40.set_value();
       });
  when([&] { return bar().position() == 40; },
       [&] {
         EXPECT_TRUE(bar().owner().visible());
         report100.set_value();
       });
  EXPECT_EQ(status.doModal(), ui::kResultOk);
  worker.join();
}

TEST_F(JEXStatusTest, AWorkersErrorDialogIsAnsweredWhileTheStatusDialogPolls) {
  JEXStatus status(context);
  std::atomic<int> errorResult{0};
  std::thread worker;
  // As the update worker does: the dialog first, the final progress after it.
  onWindow(dialog_template::kStatus, [&](Window&) {
    worker = std::thread([&] {
      JEXError error(context, error_code::kVerificationFailed);
      errorResult = error.doModal();
      context.updateProgress = 100;
    });
  });
  onWindow(dialog_template::kError, [&](Window& window) {
    EXPECT_TRUE(backend.findWindow(dialog_template::kStatus)->visible());
    EXPECT_EQ(textOf(window, control::kHeading).substr(0, 6), L"USB001");
    window.click(control::kTryAgainButton);
  });
  EXPECT_EQ(status.doModal(), ui::kResultOk);
  worker.join();
  EXPECT_EQ(errorResult, ui::kResultCancel);
}

TEST_F(JEXStatusTest, NeitherKeysNorTheCloseBoxEndItBeforeTheUpdateHasEnded) {
  JEXStatus status(context);
  const uint32_t start = clock.tickCount();
  onWindow(dialog_template::kStatus, [&](Window& window) {
    EXPECT_EQ(textOf(window, control::kText2), text(1043));
    window.pressKey(ui::Key::Enter);
    window.pressKey(ui::Key::Escape);
    window.requestClose();
    window.requestClose();
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(textOf(window, control::kText2), text(1076));
  });
  // The update goes on for another minute; the window stays and closes when it has ended.
  when([&] { return clock.tickCount() - start >= 60000; }, [&] { context.updateProgress = 100; });
  EXPECT_EQ(status.doModal(), ui::kResultClosed);
  EXPECT_GE(clock.tickCount() - start, 60000u);
}

}  // namespace
}  // namespace wizard
