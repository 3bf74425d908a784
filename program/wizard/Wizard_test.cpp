// The wizard's walk in process: the headless backend plays the user by control identifier under
// the fake clock, the scripted updater plays the printers; the update worker and the searches run
// on their own threads as they do in the program. What the walk returns, records and logs.
#include "program/wizard/Wizard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/ResultCodes.h"
#include "Common/testing/LogCapture.h"
#include "program/wizard/JEXDialog.h"
#include "program/status/StatusMessenger.h"
#include "program/wizard/WorkerThread.h"
#include "Common/testing/StdoutCapture.h"
#include "lang/testing/LanguageContract.h"
#include "program/wizard/testing/WizardFixture.h"
#include "ui/ListView.h"

namespace wizard {
namespace {

using run_testing::FakeDevice;
using run_testing::listedDevice;
namespace tpl = dialog_template;

// Short names for the controls the tests press. The second button is the dialog's other choice:
// disagree on the licence, and CLOSE on the summary. Continue on the summary is retry.
constexpr uint32_t kList = control::kDeviceList;
constexpr uint32_t kContinue = control::kConfirmButton;
constexpr uint32_t kSecondButton = control::kSecondButton;
constexpr uint32_t kTryAgain = control::kTryAgainButton;
constexpr uint32_t kSearchAgain = control::kSearchAgainButton;
// The prefix the walk's trace writes before each line; logged and loggedTimes put it in front of
// the message.
const std::string kWalkTrace = "GuiMode::executeUpdateMode(): ";

class WizardTest : public wizard_testing::WizardFixture {
 public:
  // Two printers listed with a name, an address and the same firmware string. Tests that need a
  // failure change one of them first.
  WizardTest() {
    updater.devices = {listedDevice(L"PRN1", L"127.0.0.11", L"M612_V010101_00"),
                       listedDevice(L"PRN2", L"127.0.0.12", L"M612_V010101_00")};
  }

  // Parses the arguments first, then takes the app mode and "-e" from the parsed options, so the
  // settings match the command line.
  int32_t run(std::vector<std::wstring> arguments = {}) {
    commandLine(std::move(arguments));
    settings.appMode = options.getAppMode();
    // With "-e" on, status lines go through the test's messenger, which writes them to standard
    // output.
    settings.messenger = options.getErrors() ? &messenger : nullptr;
    return runWizard(options, updater, gui, settings);
  }

  // Each helper queues an action for the window made from that template. Every test queues them
  // before run(), because runWizard returns only when the walk ends.
  void click(uint16_t templateId, uint32_t id) {
    onWindow(templateId, [id](ui::Window& window) { window.click(id); });
  }
  void closeWindow(uint16_t templateId) {
    onWindow(templateId, [](ui::Window& window) { window.requestClose(); });
  }
  // Welcome and licence agreed to.
  void agree() {
    click(tpl::kWelcome, kContinue);
    click(tpl::kEula, kContinue);
  }
  // The selection, once the search has listed `count` devices: these positions, then continue.
  // The searches run on real threads while the dialog's clock is fake: a waiting step gives them
  // a moment of real time per tick, and searches again, as a user would, when the dialog gave up.
  void choose(size_t count, std::vector<int> positions) {
    // The step returns false while it has not yet acted, and true once it has chosen and
    // continued.
    backend.addStep([this, count, positions] {
      ui::Window* window = backend.findWindow(tpl::kSelectDevice);
      if (window == nullptr || !window->visible()) return false;
      ui::ListView* list = window->listView(kList);
      if (list == nullptr) return false;
      // A wrong count means the search has not finished. The step asks for a new search when that
      // button is enabled, then sleeps a real millisecond so the search threads can run.
      if (list->itemCount() != static_cast<int>(count)) {
        if (window->control(kSearchAgain)->enabled()) window->click(kSearchAgain);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
      }
      for (int position : positions) window->clickListItem(kList, position);
      window->click(kContinue);
      return true;
    });
  }
  std::vector<std::pair<std::wstring, int32_t>> statuses() { return chosen(); }
  run_testing::FakeUpdater& scripted() { return updater; }
  // The walk's own log lines.
  bool logged(const std::string& message) const { return log.contains(kWalkTrace + message); }
  size_t loggedTimes(const std::string& message) const { return log.count(kWalkTrace + message); }

 protected:
  LogCapture log;
  StatusMessenger messenger;
  WizardSettings settings;
};

// Both printers are chosen and updated. The second button on the summary goes through finish,
// which records the version, logs the completion and empties the device list.
TEST_F(WizardTest, TwoPrintersFromWelcomeToSummary) {
  agree();
  choose(2, {0, 1});
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2"}));
  EXPECT_EQ(installedVersion(), updater.packageVersion);
  // Not app mode 3, so the update dialog follows each of the two devices, the last one too.
  EXPECT_EQ(loggedTimes("Update Dialog - Open"), 2u);
  EXPECT_EQ(loggedTimes("Status Dialog - Open"), 2u);
  for (const char* line : {"Beginning updates...", "Begin thread to enumerate devices", "Welcome Dialog - Open",
                           "Eula Dialog - Closed (agree button)", "Select Device Dialog - Closed (continue button)",
                           "Device verified! device=PRN1", "Begin updating device=PRN2 list number=1",
                           "Summary Dialog - Closed (CLOSE button)", "Store version in registry", "Updates completed!"}) {
    EXPECT_TRUE(logged(line)) << line;
  }
  EXPECT_EQ(options.getDevListSize(), 0);
  // Every worker ended with its device, so nothing was kept past the walk.
  EXPECT_FALSE(abandonedWorkerRunning());
}

// One way to leave before any update: play queues the user's actions, and result is the walk's
// expected return.
struct WayOut {
  const char* name;
  void (*play)(WizardTest&);
  int32_t result;
};

class WizardWayOutTest : public WizardTest, public ::testing::WithParamInterface<WayOut> {};

// None of these ways reaches the update pass, so nothing is updated and no version is recorded.
TEST_P(WizardWayOutTest, RecordsNothing) {
  GetParam().play(*this);
  EXPECT_EQ(run(), GetParam().result);
  EXPECT_TRUE(updater.updated.empty());
  EXPECT_EQ(installedVersion(), L"");
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheUpdate, WizardWayOutTest,
    ::testing::Values(
        WayOut{"WelcomeClosed", [](WizardTest& t) { t.closeWindow(tpl::kWelcome); }, result::kSuccess},
        WayOut{"LicenceClosed",
               [](WizardTest& t) {
                 t.click(tpl::kWelcome, kContinue);
                 t.closeWindow(tpl::kEula);
               },
               result::kSuccess},
        WayOut{"LicenceDeclined",
               [](WizardTest& t) {
                 t.click(tpl::kWelcome, kContinue);
                 // Disagreeing on the licence is its second button, and the walk ends with
                 // kLicenceDeclined.
                 t.click(tpl::kEula, kSecondButton);
               },
               result::kLicenceDeclined},
        WayOut{"SelectionClosed",
               [](WizardTest& t) {
                 t.agree();
                 // The selection's close box ends the walk with success, even after agreeing.
                 t.closeWindow(tpl::kSelectDevice);
               },
               result::kSuccess}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// The first printer fails and the second is updated. The summary's close box then records the
// version and returns success, whatever the pass's result.
TEST_F(WizardTest, ClosingTheSummaryRecordsTheVersionAndEndsWithSuccess) {
  updater.devices[0].updateResult = result::kUpdateFailed;
  agree();
  choose(2, {0, 1});
  // kUpdateFailed reaches the default branch of askAndDecide. Its error dialog is answered here,
  // but the answer is not read.
  click(tpl::kError, kContinue);
  closeWindow(tpl::kFinish);
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(installedVersion(), updater.packageVersion);
  EXPECT_TRUE(logged("Summary Dialog - Closed (close button)"));
  // The close box bypasses finish, so the completion line is never logged even though the version
  // is stored.
  EXPECT_FALSE(logged("Updates completed!"));
}

// The second printer fails, and the walk returns the run's final result for a failed last device.
TEST_F(WizardTest, AFailedDeviceShowsTheErrorThenTheSummaryAndEndsWithItsResult) {
  updater.devices[1].updateResult = result::kUpdateFailed;
  agree();
  choose(2, {0, 1});
  click(tpl::kError, kContinue);
  std::wstring summaryCell;
  onWindow(tpl::kFinish, [&](ui::Window& window) {
    // Row 1 is the second printer; column 1 is the cell the summary fills with its outcome.
    summaryCell = window.listView(kList)->itemText(1, 1);
    window.click(kSecondButton);
  });
  EXPECT_EQ(run(), result::kLastDeviceFailed);
  EXPECT_EQ(summaryCell, text(1064));
  // The update dialog follows only the first printer, because a failed device shows none.
  EXPECT_EQ(loggedTimes("Update Dialog - Open"), 1u);
}

// Neither printer has a newer package, and "-f 2" makes the wizard ask. The first round updates
// nothing. Retry empties the list, searches again and chooses only the first printer. The result
// is kSeveralProblems, so problems from before the retry still count.
TEST_F(WizardTest, RetryFromTheSummarySearchesAgainAndKeepsTheProblems) {
  for (FakeDevice& device : updater.devices) device.packageNewer = false;
  agree();
  choose(2, {0, 1});
  click(tpl::kFinish, kContinue);  // retry
  choose(2, {0});
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run({L"-f", L"2"}), result::kSeveralProblems);
  EXPECT_TRUE(updater.updated.empty());
  EXPECT_TRUE(logged("Summary Dialog - Closed (retry button 0"));
  EXPECT_TRUE(logged("Begin thread to re-enumerate devices"));
  // At least two searches: the welcome's and the retry's.
  EXPECT_GE(updater.searches.size(), 2u);
}

// Without "-f", the updater is never asked whether the package is newer, and the older second
// printer is still updated.
TEST_F(WizardTest, ForcedUpdatesAskNothing) {
  updater.devices[1].packageNewer = false;
  agree();
  choose(2, {0, 1});
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(updater.newerQuestions, 0);
}

// With "-f 2", both printers are asked. The second, not newer, is skipped, and being last it
// decides the result: kAlreadyUpToDate.
TEST_F(WizardTest, UnforcedUpdatesAskAndOneSkippedLastDeviceGivesItsResult) {
  updater.devices[1].packageNewer = false;
  agree();
  choose(2, {0, 1});
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run({L"-f", L"2"}), result::kAlreadyUpToDate);
  EXPECT_EQ(updater.newerQuestions, 2);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
}

// The first attempt ends with a communication error and the verification question. Try again shows
// the status window for the same printer a second time.
TEST_F(WizardTest, TryAgainShowsTheStatusAgainFromZero) {
  updater.devices[0].updateResult = result::kCommunicationError;
  int attempts = 0;
  updater.duringUpdate = [&](const std::wstring&) {
    // The second update call flips the scripted result, so the retried attempt succeeds.
    if (++attempts == 2) updater.devices[0].updateResult = result::kSuccess;
  };
  agree();
  choose(2, {0});
  click(tpl::kError, kTryAgain);
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run(), result::kSuccess);
  // The fake updater records each update call, so PRN1 appears once per attempt.
  EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN1"}));
  EXPECT_EQ(loggedTimes("Status Dialog - Open"), 2u);
}

// The verification dialog is ended with neither button. The worker returns kCommunicationError,
// and the device update turns that into success. The summary's cell for this row is read to check
// it.
TEST_F(WizardTest, VerificationErrorThatCannotBeAnsweredCountsAsUpdated) {
  updater.devices[0].updateResult = result::kCommunicationError;
  agree();
  choose(2, {0});
  // The error dialog goes without either button: its window ends as if it could not be shown.
  onWindow(tpl::kError, [](ui::Window& window) { window.dialog().endDialog(ui::kResultFailed); });
  std::wstring cell;
  onWindow(tpl::kFinish, [&](ui::Window& window) {
    cell = window.listView(kList)->itemText(0, 1);
    window.click(kSecondButton);
  });
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(cell, text(1063));
}

// The first call reports an SPR error. Accepting the question calls the update again without the
// check, and that call succeeds, so the updater is called twice.
TEST_F(WizardTest, SprQuestionAcceptedUpdatesWithoutTheCheck) {
  updater.devices[0].updateResult = result::kSprError;
  updater.devices[0].updateResultSkippingSpr = result::kSuccess;
  agree();
  choose(2, {0});
  click(tpl::kErrorSpr, kContinue);
  click(tpl::kFinish, kSecondButton);
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(updater.updated.size(), 2u);
}

// The update dialog's close box after PRN1 ends the pass. The walk returns success without
// updating PRN2, showing the summary or recording the version.
TEST_F(WizardTest, ClosingTheUpdateDialogEndsTheWalkWithoutSummaryOrRecord) {
  agree();
  choose(2, {0, 1});
  closeWindow(tpl::kUpdate);
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_TRUE(logged("Update Dialog - Closed (close button)"));
  EXPECT_FALSE(logged("Summary Dialog - Open"));
  EXPECT_EQ(installedVersion(), L"");
}

// The options' device list is emptied during the first update, so the pass cannot read the second
// device and the walk ends with kIndexOutOfRange.
TEST_F(WizardTest, ADeviceThatCannotBeReadBackEndsTheWalkAtOnce) {
  // The list is emptied under the pass, after the first device.
  updater.duringUpdate = [this](const std::wstring&) { options.clearDeviceList(); };
  agree();
  choose(2, {0, 1});
  EXPECT_EQ(run(), result::kIndexOutOfRange);
  EXPECT_TRUE(logged("Unable to retrieve device from list! device="));
  EXPECT_FALSE(logged("Summary Dialog - Open"));
}

// The worker blocks inside the update until the step releases it. inside and release are guarded
// by lock, so the status window is closed only while PRN1 is being updated. The worker then
// finishes PRN1, the end is marked abandoned, and no other printer starts.
TEST_F(WizardTest, ClosingTheStatusWindowFinishesThePrinterFirstAndStartsNoOther) {
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  bool inside = false;
  updater.duringUpdate = [&](const std::wstring&) {
    std::unique_lock<std::mutex> hold(lock);
    inside = true;
    released.wait(hold, [&] { return release; });
  };
  agree();
  choose(2, {0, 1});
  backend.addStep([&] {
    ui::Window* status = backend.findWindow(tpl::kStatus);
    {
      std::lock_guard<std::mutex> hold(lock);
      if (status == nullptr || !status->visible() || !inside) return false;
      status->requestClose();
      release = true;
    }
    released.notify_all();
    return true;
  });
  EXPECT_EQ(run(), result::kSuccess);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_FALSE(abandonedWorkerRunning());
  // Both the exit result and the update result are 0: the printer was updated before the abandoned
  // end was seen.
  EXPECT_TRUE(logged("Window closed during the update, which ended first: device=PRN1 result=0 update result=0"));
  // The walk ends before finish, so no version is recorded.
  EXPECT_EQ(installedVersion(), L"");
}

// App mode 3 takes its devices from "-d"; the spaces in the list do not stop both names from being
// found. Only the licence is shown.
TEST_F(WizardTest, CommandLineDevicesSkipWelcomeAndSelection) {
  click(tpl::kEula, kContinue);
  EXPECT_EQ(run({L"-m", L"3", L"-d", L"PRN1, PRN2 "}), result::kSuccess);
  EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2"}));
  EXPECT_FALSE(logged("Welcome Dialog - Open"));
  EXPECT_FALSE(logged("Select Device Dialog - Open"));
  EXPECT_FALSE(logged("Summary Dialog - Open"));
  // After every device but the last; app mode 3 always asks whether the package is newer.
  EXPECT_EQ(loggedTimes("Update Dialog - Open"), 1u);
  EXPECT_EQ(updater.newerQuestions, 2);
  EXPECT_EQ(installedVersion(), updater.packageVersion);
}

// One failing command-line entry: the walk's expected result and the line expected on standard
// output.
struct FailingEntries {
  const char* name;
  const wchar_t* entries;
  void (*setUp)(WizardTest&);
  int32_t result;
  const char* line;  // on the standard output; null when not checked
};

class WizardEntriesTest : public WizardTest, public ::testing::WithParamInterface<FailingEntries> {};

// Each case runs in app mode 3 with "-e 1", so status lines go to standard output, which is
// captured only around the run.
TEST_P(WizardEntriesTest, GiveTheirResultAndStatusLine) {
  const FailingEntries& c = GetParam();
  if (c.setUp != nullptr) c.setUp(*this);
  click(tpl::kEula, kContinue);
  std::string out;
  {
    jex_testing::StdoutCapture capture;
    EXPECT_EQ(run({L"-m", L"3", L"-e", L"1", L"-d", c.entries}), c.result);
    out = capture.text();
  }
  if (c.line != nullptr) {
    EXPECT_EQ(out, c.line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, WizardEntriesTest,
    ::testing::Values(
        FailingEntries{"UnknownName", L"NOPE", nullptr, result::kNameNotFound,
                       "Device: NOPE, Result: Failure, ErrorCode: Miscellaneous Error\n"},
        FailingEntries{"WrongPrinterAtAddress", L"127.0.0.99",
                       [](WizardTest& t) { t.scripted().addressStatus[L"127.0.0.99"] = address_status::kWrongPrinter; },
                       result::kAddressNotFound, "Device: 127.0.0.99, Result: Failure, ErrorCode: ErrorIPWrongPrinter\n"},
        FailingEntries{"UnfitDevice", L"PRN2", [](WizardTest& t) { t.scripted().devices[1].compatible = false; },
                       result::kDeviceUnfit, nullptr},
        FailingEntries{"UnfitDeviceAtAddress", L"127.0.0.50",
                       [](WizardTest& t) {
                         run_testing::FakeDevice device = run_testing::addressedDevice(L"127.0.0.50", L"M612_V010101_00");
                         device.compatible = false;
                         t.scripted().devices.push_back(device);
                       },
                       result::kNetworkDeviceUnfit, nullptr},
        FailingEntries{"TwoProblems", L"PRN1,NOPE,OTHER", nullptr, result::kSeveralProblems, nullptr}),
    [](const ::testing::TestParamInfo<FailingEntries>& info) { return std::string(info.param.name); });

// Without the English library, the run ends before any window is made, and nothing is recorded.
TEST_F(WizardTest, WithoutALanguageLibraryNothingIsShown) {
  std::filesystem::remove_all(commonDir() / "en");
  EXPECT_EQ(run(), result::kNoLanguageLibrary);
  EXPECT_TRUE(backend.windows().empty());
  EXPECT_EQ(installedVersion(), L"");
}

TEST_F(WizardTest, ALibraryWithoutTheWizardsDialogsFailsAndRecordsNothing) {
  // A licence that cannot be shown is no agreement.
  stageLicence("de");
  std::filesystem::create_directories(commonDir() / "de");
  std::filesystem::copy_file(UI_TEST_LANGUAGE, lang_testing::languageLibrary(commonDir(), "de"));
  settings.language = 0x0407;
  // The library loads, but the welcome and licence cannot be shown. The welcome goes on, since
  // only its close box ends the walk. The licence's failure ends it with kNoLanguageLibrary.
  EXPECT_EQ(run(), result::kNoLanguageLibrary);
  EXPECT_EQ(installedVersion(), L"");
  EXPECT_TRUE(updater.updated.empty());
}

class WizardPreviewTest : public WizardTest, public ::testing::WithParamInterface<std::pair<int, uint16_t>> {};

// Each preview number opens one template, which the test ends with Ok. Previews start no search
// and update nothing.
TEST_P(WizardPreviewTest, ShowsOneDialogAndReturnsSuccess) {
  const auto [number, templateId] = GetParam();
  bool shown = false;
  onWindow(templateId, [&](ui::Window& window) {
    shown = true;
    window.dialog().endDialog(ui::kResultOk);
  });
  EXPECT_EQ(run({L"-dialog", std::to_wstring(number)}), result::kSuccess);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(updater.updated.empty());
  EXPECT_TRUE(updater.searches.empty());
}

// Numbers 8 to 11 and 14 all open the error template; number 5, the status dialog, has its own
// test.
INSTANTIATE_TEST_SUITE_P(Numbers, WizardPreviewTest,
                         ::testing::Values(std::pair{1, tpl::kWelcome}, std::pair{2, tpl::kEula},
                                           std::pair{3, tpl::kSelectDevice}, std::pair{4, tpl::kSelectIp},
                                           std::pair{6, tpl::kUpdate}, std::pair{7, tpl::kFinish},
                                           std::pair{8, tpl::kError}, std::pair{9, tpl::kError},
                                           std::pair{10, tpl::kError}, std::pair{11, tpl::kError},
                                           std::pair{12, tpl::kErrorSpr}, std::pair{13, tpl::kErrorRev},
                                           std::pair{14, tpl::kError}),
                         [](const auto& info) { return "Dialog" + std::to_string(info.param.first); });

// The status preview closes by itself after about thirty seconds of the fake clock, measured
// between 30000 and 32000 ticks.
TEST_F(WizardTest, StatusPreviewStaysThirtySecondsOfTheClock) {
  const uint32_t start = clock.tickCount();
  bool shown = false;
  onWindow(tpl::kStatus, [&](ui::Window&) { shown = true; });
  EXPECT_EQ(run({L"-dialog", L"5"}), result::kSuccess);
  EXPECT_TRUE(shown);
  EXPECT_GE(clock.tickCount() - start, 30000u);
  EXPECT_LT(clock.tickCount() - start, 32000u);
}

// A number with no dialog still returns success, and no window is made.
TEST_F(WizardTest, PreviewNumberFifteenShowsNothing) {
  EXPECT_EQ(run({L"-dialog", L"15"}), result::kSuccess);
  EXPECT_TRUE(backend.windows().empty());
}

}  // namespace
}  // namespace wizard
