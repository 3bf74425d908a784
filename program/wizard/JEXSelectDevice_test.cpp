// The device selection dialog on the headless backend under the fake clock: devices found before
// it opens or published later by a worker, the one-device preselection, the time limit, the
// version column, the choice handed back, its own search, and its log lines.
#include "program/wizard/JEXSelectDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Common/Logger.h"
#include "Common/LoggerTesting.h"
#include "Common/testing/LogCapture.h"
#include "platform/Text.h"
#include "program/wizard/EnumerationWorker.h"
#include "program/wizard/WorkerThread.h"
#include "program/wizard/testing/WizardFixture.h"
#include "testing/LogLines.h"
#include "testing/TempDirectory.h"
#include "ui/AviClip.h"
#include "ui/testing/PictureFiles.h"

namespace {

namespace fs = std::filesystem;
using run_testing::FakeDevice;
using run_testing::addressedDevice;
using run_testing::listedDevice;

// Short names for the dialog's template and controls; kAnimation matches the id the dialog gives
// its clip control.
constexpr uint16_t kSelectDevice = wizard::dialog_template::kSelectDevice;
constexpr uint32_t kContinue = wizard::control::kConfirmButton;
constexpr uint32_t kReadyText = wizard::control::kText1;
constexpr uint32_t kDeviceList = wizard::control::kDeviceList;
constexpr uint32_t kSearchAgain = wizard::control::kSearchAgainButton;
constexpr uint32_t kAddByAddress = wizard::control::kAddAddressButton;
constexpr uint32_t kAnimation = 1;
// The same two state bits the dialog uses for a chosen row.
constexpr uint32_t kChosen = ui::kItemSelected | ui::kItemFocused;

// A port device as the search would find it; its list text is the port, not the name.
FakeDevice portDevice(const std::wstring& name, const std::wstring& port, const std::wstring& version) {
  FakeDevice device;
  device.record.type = device_type::kPort;
  device.record.name = name;
  device.record.portName = port;
  device.record.currVer = version;
  return device;
}

// Waits for another thread's doing (never for time).
void waitUntil(const std::function<bool()>& done) {
  while (!done()) std::this_thread::yield();
}

class SelectDevice : public wizard_testing::WizardFixture {
 protected:
  // Devices that an earlier search found, published to the context before the dialog opens.
  void publishFound(const std::vector<FakeDevice>& devices) {
    // found_ owns the records for the whole test, so the published pointers stay valid while the
    // dialog reads them.
    std::vector<JEXDevice*> pointers;
    for (const FakeDevice& device : devices) {
      found_.push_back(std::make_unique<JEXDevice>(device.record));
      pointers.push_back(found_.back().get());
    }
    // The devices are published under the current generation, as an earlier search would have
    // done.
    context.devices.publish(context.devices.generation(), pointers);
  }

  ui::Window& selectWindow() { return *backend.findWindow(kSelectDevice); }
  static ui::ListView& list(ui::Window& window) { return *window.listView(kDeviceList); }
  static bool enabled(ui::Window& window, uint32_t id) { return window.control(id)->enabled(); }
  // Collects one column's text for every row, in row order.
  static std::vector<std::wstring> column(ui::Window& window, int index) {
    std::vector<std::wstring> texts;
    for (int item = 0; item < list(window).itemCount(); ++item) texts.push_back(list(window).itemText(item, index));
    return texts;
  }

  // A device version that the tests expect to appear in the version column as it stands.
  std::wstring version = L"M612_V010101_00";

 private:
  std::vector<std::unique_ptr<JEXDevice>> found_;
};

TEST_F(SelectDevice, DevicesFoundBeforeItOpensAreListedAtOnceAndTheChoiceComesBackAscending) {
  // Four devices cover both listed forms, the port form and the address form. Only the last one
  // has the package's version, so only its version column shows the same-version text.
  publishFound({listedDevice(L"Q300 office", L"10.0.0.5", version), listedDevice(L"Q300 lab", L"", version),
                portDevice(L"Q300 desk", L"USB001", version), addressedDevice(L"192.168.1.20", updater.packageVersion)});
  onWindow(kSelectDevice, [&](ui::Window& window) {
    EXPECT_EQ(textOf(window, 1038), text(1013) + L" " + updater.packageVersion);
    ASSERT_EQ(list(window).columns().size(), 2u);
    EXPECT_EQ(list(window).columns()[0].header, text(1050));
    EXPECT_EQ(list(window).columns()[0].width, 249);
    EXPECT_EQ(list(window).columns()[1].header, text(1051));
    EXPECT_EQ(list(window).columns()[1].width, 200);
    EXPECT_TRUE(list(window).fullRowSelect());
    EXPECT_TRUE(list(window).showSelectionAlways());
    // Type 3 with and without its address, type 4 by its port, type 1 by its address; a version
    // equal to the package's is named so.
    EXPECT_EQ(column(window, 0),
              (std::vector<std::wstring>{L"Q300 office (10.0.0.5)", L"Q300 lab", L"USB001", L"192.168.1.20"}));
    EXPECT_EQ(column(window, 1), (std::vector<std::wstring>{version, version, version, text(1065)}));
    EXPECT_FALSE(window.animation(kAnimation)->visible());
    EXPECT_FALSE(window.animation(kAnimation)->playing());
    EXPECT_TRUE(enabled(window, kSearchAgain));
    EXPECT_TRUE(enabled(window, kAddByAddress));
    EXPECT_TRUE(window.control(kReadyText)->visible());
    // With four devices there is no preselection, so continue starts disabled.
    EXPECT_FALSE(enabled(window, kContinue));
    // Each click toggles only its own row. Choosing 3 and then 1 leaves both selected, and they
    // come back in ascending order.
    window.clickListItem(kDeviceList, 3);
    window.clickListItem(kDeviceList, 1);
    EXPECT_EQ(list(window).selectedItems(), (std::vector<int>{1, 3}));
    window.click(kContinue);
  });
  wizard::JEXSelectDevice dialog(context);
  EXPECT_EQ(dialog.doModal(), ui::kResultOk);
  EXPECT_EQ(dialog.selection(), (std::vector<int32_t>{1, 3}));
}

// One published device opens with its row chosen but its flag at 0. The first click sets the flag,
// so the row stays chosen; the second click clears it.
TEST_F(SelectDevice, TheOnlyDeviceIsPreselectedAndItsFirstClickKeepsItTheSecondClearsIt) {
  publishFound({listedDevice(L"Q300 office", L"10.0.0.5", version)});
  onWindow(kSelectDevice, [&](ui::Window& window) {
    // Both the selected and focused bits are set, the selection mark is row 0, and the list has
    // the focus.
    EXPECT_EQ(list(window).itemState(0), kChosen);
    EXPECT_EQ(list(window).selectionMark(), 0);
    EXPECT_EQ(window.focus(), &list(window));
    EXPECT_TRUE(enabled(window, kContinue));
    window.clickListItem(kDeviceList, 0);
    EXPECT_EQ(list(window).itemState(0), kChosen);
    EXPECT_TRUE(enabled(window, kContinue));
    // With nothing chosen, continue is disabled again.
    window.clickListItem(kDeviceList, 0);
    EXPECT_EQ(list(window).itemState(0), 0u);
    EXPECT_FALSE(enabled(window, kContinue));
    window.pressKey(ui::Key::Enter);  // the disabled default button does nothing
    window.pressKey(ui::Key::Escape);  // nor does the cancel key
    EXPECT_TRUE(window.visible());
    // The window closes without onOK, so the selection stays empty.
    window.requestClose();
  });
  wizard::JEXSelectDevice dialog(context);
  EXPECT_EQ(dialog.doModal(), ui::kResultClosed);
  EXPECT_TRUE(dialog.selection().empty());
}

// The dialog opens with no devices, and a worker publishes one while the clip plays.
TEST_F(SelectDevice, WhileWaitingTheTimerPicksUpWhatAWorkerPublishes) {
  // What the fake updater will report as found.
  updater.devices = {listedDevice(L"Q300 office", L"10.0.0.5", version)};
  uint32_t opened = 0;
  onWindow(kSelectDevice, [&](ui::Window& window) {
    opened = clock.tickCount();
    const ui::AnimationControl& clip = *window.animation(kAnimation);
    // The clip is placed at the dialog's fixed rectangle and plays all frames forever.
    EXPECT_EQ(clip.rect(), (ui::Rect{14, 118, 459, 130}));
    EXPECT_TRUE(clip.visible());
    EXPECT_TRUE(clip.isOpen());
    EXPECT_TRUE(clip.playing());
    EXPECT_EQ(clip.from(), 0);
    EXPECT_EQ(clip.to(), ui::kLastFrame);
    EXPECT_EQ(clip.repeat(), ui::kRepeatForever);
    EXPECT_EQ(list(window).itemCount(), 0);
    EXPECT_FALSE(enabled(window, kSearchAgain));
    EXPECT_FALSE(enabled(window, kAddByAddress));
    EXPECT_FALSE(window.control(kReadyText)->visible());
  });
  // Five seconds in, a search on a thread of its own publishes what it found.
  DevicePointerArray* searched = nullptr;
  // Five seconds after opening, a list is created and an enumeration runs to completion,
  // publishing the found device to the context.
  when([&] { return clock.tickCount() >= opened + 5000; },
       [&] {
         updater.createDeviceList(&searched);
         wizard::startEnumeration(wizard::EnumerationRequest{searched, &options, &updater, &context, context.devices.generation()}).wait();
       });
  when([&] { return list(selectWindow()).itemCount() > 0; }, [&] {
    ui::Window& window = selectWindow();
    // Ready at the tick after the publish, not at the time limit.
    EXPECT_EQ(clock.tickCount(), opened + 6000);
    EXPECT_EQ(column(window, 0), (std::vector<std::wstring>{L"Q300 office (10.0.0.5)"}));
    EXPECT_FALSE(window.animation(kAnimation)->visible());
    EXPECT_FALSE(window.animation(kAnimation)->playing());
    EXPECT_TRUE(enabled(window, kSearchAgain));
    // The single device is preselected, so continue is already enabled.
    EXPECT_TRUE(enabled(window, kContinue));
    window.click(kContinue);
  });
  {
    wizard::JEXSelectDevice dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultOk);
    EXPECT_EQ(dialog.selection(), (std::vector<int32_t>{0}));
  }
  // The test frees the searched list only after the dialog has been destroyed.
  updater.destroyDeviceList(&searched);
}

// Nothing is ever published, so only the time limit ends the wait.
TEST_F(SelectDevice, NothingFoundShowsAnEmptyListOnTheSixtyFirstTick) {
  uint32_t opened = 0;
  onWindow(kSelectDevice, [&](ui::Window&) { opened = clock.tickCount(); });
  // At 60 s the dialog is still waiting, because that tick reads a count of 59.
  when([&] { return clock.tickCount() >= opened + 60000; },
       [&] { EXPECT_FALSE(enabled(selectWindow(), kSearchAgain)) << "ready after 60 ticks"; });
  when([&] { return enabled(selectWindow(), kSearchAgain); },
       [&] {
         ui::Window& window = selectWindow();
         // The 61st tick reads a count of 60, and 60 times 1000 is no longer under 60000, so the
         // dialog becomes ready.
         EXPECT_EQ(clock.tickCount(), opened + 61000);
         EXPECT_EQ(list(window).itemCount(), 0);
         // An empty list leaves nothing to choose, so continue stays off.
         EXPECT_FALSE(enabled(window, kContinue));
         EXPECT_TRUE(enabled(window, kAddByAddress));
         EXPECT_FALSE(window.animation(kAnimation)->visible());
         window.requestClose();
       });
  wizard::JEXSelectDevice dialog(context);
  EXPECT_EQ(dialog.doModal(), ui::kResultClosed);
}

// One device is published before opening; search again then replaces it with the two devices its
// own search finds.
TEST_F(SelectDevice, SearchAgainListsWhatItsOwnSearchPublishes) {
  publishFound({listedDevice(L"Q300 office", L"10.0.0.5", version)});
  updater.devices = {listedDevice(L"Q300 lab", L"10.0.0.6", version), portDevice(L"Q300 desk", L"USB001", version)};
  onWindow(kSelectDevice, [&](ui::Window& window) {
    window.click(kSearchAgain);
    // Search again empties the list and disables all three buttons while the clip plays again.
    EXPECT_EQ(list(window).itemCount(), 0);
    EXPECT_FALSE(enabled(window, kSearchAgain));
    EXPECT_FALSE(enabled(window, kAddByAddress));
    EXPECT_FALSE(enabled(window, kContinue));
    EXPECT_TRUE(window.animation(kAnimation)->visible());
    EXPECT_TRUE(window.animation(kAnimation)->playing());
    // Before the next tick: the fake clock would let the time limit pass in no time.
    waitUntil([&] { return context.devices.size() == 2; });
  });
  when([&] { return list(selectWindow()).itemCount() > 0; }, [&] {
    ui::Window& window = selectWindow();
    EXPECT_EQ(column(window, 0), (std::vector<std::wstring>{L"Q300 lab (10.0.0.6)", L"USB001"}));
    EXPECT_FALSE(window.animation(kAnimation)->visible());
    // Choosing the second row, the port device, hands back position 1.
    window.clickListItem(kDeviceList, 1);
    window.click(kContinue);
  });
  {
    wizard::JEXSelectDevice dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultOk);
    EXPECT_EQ(dialog.selection(), (std::vector<int32_t>{1}));
    // The chosen device is read from the context after the modal run: the own list still holds it.
    ASSERT_EQ(context.devices.size(), 2u);
    EXPECT_EQ(context.devices.snapshot()[1]->getPortName(), L"USB001");
    // The dialog's own search still holds its list while the dialog exists.
    EXPECT_EQ(updater.openLists, 1);
  }
  // Destroying the dialog releases its own search's list.
  EXPECT_EQ(updater.openLists, 0);
  // The context is emptied so nothing in it refers to the released list.
  context.devices.clear();
}

// The own search's worker is blocked until the test releases it, while the dialog is closed and
// destroyed.
TEST_F(SelectDevice, ClosedDuringItsOwnSearchItKeepsTheListUntilTheWorkerHasEnded) {
  publishFound({listedDevice(L"Q300 office", L"10.0.0.5", version)});
  updater.devices = {listedDevice(L"Q300 lab", L"10.0.0.6", version)};
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  DevicePointerArray* searched = nullptr;
  // The enumeration hook records the list being filled and then blocks on the shared future.
  updater.duringEnumeration = [&searched, released](DevicePointerArray* list) {
    searched = list;
    released.wait();
  };
  // The first handler starts the own search; the second closes the window.
  onWindow(kSelectDevice, [&](ui::Window& window) { window.click(kSearchAgain); });
  onWindow(kSelectDevice, [&](ui::Window& window) { window.requestClose(); });
  {
    wizard::JEXSelectDevice dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultClosed);
  }
  // The dialog is gone, but its worker is still blocked inside the enumeration.
  EXPECT_TRUE(abandonedWorkerRunning());
  EXPECT_EQ(updater.openLists, 1);
  release.set_value();
  waitUntil([] { return !abandonedWorkerRunning(); });
  // Let go to the process, the list was never released under the worker, nor after it.
  EXPECT_EQ(updater.openLists, 1);
  // Once released, the worker still published its one found device to the context.
  EXPECT_EQ(context.devices.size(), 1u);
  context.devices.clear();
  // The test frees the list itself because nothing else did.
  updater.destroyDeviceList(&searched);
}

// The dialog works without its animation when the clip is missing, cut short or past the
// bounds of what it plays, and the log says why.
TEST_F(SelectDevice, WithoutAPlayableClipItWaitsAndListsAsBefore) {
  // The same file name the dialog opens from the common path.
  const fs::path clip = commonDir() / "trdrp.avi";
  std::string head(8, '\0');
  // The first 8 bytes of a real clip make the truncated case.
  std::ifstream(JEX_ANIMATION, std::ios::binary).read(head.data(), 8);
  // A generated clip with one frame more than the allowed maximum.
  const std::vector<uint8_t> tooManyFrames =
      ui::testing::aviFile(0, ui::testing::bitmapInfo(1, 1, 24), ui::kMaxClipFrames + 1, {0, 0, 0, 0});
  struct Case {
    const char* name;
    std::string bytes;  // none: no file
    std::string reason;
  } cases[] = {
      {"missing", "", "cannot be opened"},
      {"truncated", head, "not a RIFF AVI file"},
      {"too many frames", std::string(tooManyFrames.begin(), tooManyFrames.end()), "AVI file of more than 500 frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(clip);
    // Each case starts with the previous file removed; the missing case writes nothing.
    if (!c.bytes.empty()) jex_testing::writeFile(clip, c.bytes);
    LogCapture log;
    updater.devices = {listedDevice(L"Q300 office", L"10.0.0.5", version)};
    DevicePointerArray* searched = nullptr;
    onWindow(kSelectDevice, [&](ui::Window& window) {
      // In every case the clip is neither open nor playing, and the dialog still waits on its
      // timer.
      EXPECT_FALSE(window.animation(kAnimation)->isOpen());
      EXPECT_FALSE(window.animation(kAnimation)->playing());
      updater.createDeviceList(&searched);
      wizard::startEnumeration(wizard::EnumerationRequest{searched, &options, &updater, &context, context.devices.generation()}).wait();
    });
    // The single device is preselected, so continue can be clicked as soon as it is listed.
    when([&] { return list(selectWindow()).itemCount() > 0; }, [&] { selectWindow().click(kContinue); });
    wizard::JEXSelectDevice dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultOk);
    EXPECT_EQ(dialog.selection(), (std::vector<int32_t>{0}));
    context.devices.clear();
    updater.destroyDeviceList(&searched);
    // The log line carries the clip path and the reason given by the failed open.
    EXPECT_TRUE(log.contains("Searching animation not shown: " + clip.string() + ": " + c.reason))
        << ::testing::PrintToString(log.messages());
  }
}

TEST_F(SelectDevice, LogsTheDevicesItOpensWithAndTheChoice) {
  // With no clip, the log holds a predictable cannot-be-opened line.
  fs::remove(commonDir() / "trdrp.avi");
  env.enableLogging();
  resetLoggerModuleForTesting();
  BasicLogger* logger = nullptr;
  createLogger(logger);
  // The port device has an empty version, which shows in its log line as nothing after "ver - ".
  publishFound({listedDevice(L"Q300 office", L"10.0.0.5", version), portDevice(L"Q300 desk", L"USB001", L"")});
  onWindow(kSelectDevice, [&](ui::Window& window) {
    // Clicking row 1 and then row 0 chooses both, and they are logged in ascending order.
    window.clickListItem(kDeviceList, 1);
    window.clickListItem(kDeviceList, 0);
    window.click(kContinue);
  });
  {
    wizard::JEXSelectDevice dialog(context);
    EXPECT_EQ(dialog.doModal(), ui::kResultOk);
  }
  delete logger;
  resetLoggerModuleForTesting();

  std::ifstream in(env.logFile(), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> messages;
  for (const jex_testing::LogLine& line : jex_testing::logLines(log)) {
    if (line.component == "GUIMode") messages.push_back(line.message);
  }
  // The path is built the same way the dialog builds its clip path.
  const std::string clip = platform::toUtf8(options.getCommonPath() + L"trdrp.avi");
  // Each trace writes its prefix with a plus sign when it starts and a minus sign when it ends,
  // and puts the prefix in front of every message in between.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "+JEXSelectDevice::OnInitDialog(): ",
                          "JEXSelectDevice::OnInitDialog(): Open",
                          "Searching animation not shown: " + clip + ": cannot be opened",
                          "JEXSelectDevice::OnInitDialog(): Device - Q300 office  ver - M612_V010101_00",
                          "JEXSelectDevice::OnInitDialog(): Device - Q300 desk  ver - ",
                          "-JEXSelectDevice::OnInitDialog(): ",
                          "+JEXSelectDevice::OnOK()",
                          "JEXSelectDevice::OnOK()Close",
                          "JEXSelectDevice::OnOK()Number of items selected 2",
                          "JEXSelectDevice::OnOK()Item was selected:0",
                          "JEXSelectDevice::OnOK()Item was selected:1",
                          "JEXSelectDevice::OnOK()Element selected at position  0",
                          "JEXSelectDevice::OnOK()Element selected at position  1",
                          "-JEXSelectDevice::OnOK()",
                      }));
}

}  // namespace
