// The wizard for real: build/bin/jex as it ships, on a private X server, against simulated
// printers on loopback, with the user played by real X input (WizardUser: the window found by
// its title, the dialog told by its look, clicks at the places the program lays its controls).
// Each test has its own machine (registry, temporary and profile directories) and printers;
// the search finds them through JEXCOMM_DEVICES. Screenshots of every step go to
// build/screenshots/wizard/<test>/, and of every dialog preview to
// build/screenshots/preview/<language>/<n>.png.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JEXComm/testing/SimulatorProcess.h"
#include "lang/testing/LanguageContract.h"
#include "platform/Registry.h"
#include "testing/PrivateMachine.h"
#include "tests/e2e/testing/ProgramRun.h"
#include "tests/e2e/testing/WizardUser.h"
#include "ui/testing/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using e2e::describe;
using e2e::DialogLook;
using e2e::Environment;
using e2e::ProgramRun;
using e2e::StartedProgram;
using e2e::WizardUser;
using jexcomm::testing::SimulatorProcess;
using ::testing::HasSubstr;
using ::testing::Not;
namespace look = e2e::look;
namespace control = e2e::control;

constexpr const char* kOldVersion = "M612_V061511_00";
constexpr const char* kPackageVersion = "M612_V082511_00";
// Longer than this is a hang: the run is killed.
constexpr double kHangSeconds = 240;
constexpr double kGiveUpSeconds = 5;
// Exit codes of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 4;

fs::path languageLibrary(const std::string& code) { return lang_testing::languageLibrary(fs::path(JEX_STAGE_DIR) / "common", code); }

// One X server for the whole test program.
class XServer final : public ::testing::Environment {
 public:
  void SetUp() override { server = std::make_unique<ui::testing::Xvfb>(); }
  void TearDown() override { server.reset(); }
  std::unique_ptr<ui::testing::Xvfb> server;
};
XServer* const xServer = static_cast<XServer*>(::testing::AddGlobalTestEnvironment(new XServer));

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xServer->server->display().empty()) << "no Xvfb could be started";
    machine_.enableLogging();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    shots_ = fs::path(JEX_SCREENSHOT_DIR) / "wizard" / test->name();
    fs::remove_all(shots_);
    std::string error;
    user_ = WizardUser::make(languageLibrary("en"), fs::path(JEX_STAGE_DIR) / "package" / "mback.bmp", shots_, error);
    ASSERT_NE(user_, nullptr) << error;
  }

  // A printer on `address` (port chosen by the system), one release behind the package unless
  // the arguments say otherwise; its state in <root>/<address>.json.
  std::unique_ptr<SimulatorProcess> printer(const std::string& address, std::vector<std::string> args = {}) {
    args.insert(args.end(), {"--state-file", stateFile(address)});
    return SimulatorProcess::startQuick(address + ":0", std::move(args));
  }
  std::string stateFile(const std::string& address) const { return (machine_.root() / (address + ".json")).string(); }
  std::string firmwareOf(const std::string& address) const {
    const std::string state = jex_testing::readFile(stateFile(address));
    const size_t at = state.find("\"aio\": \"");
    return at == std::string::npos ? "?" : state.substr(at + 8, state.find('"', at + 8) - at - 8);
  }

  // The wizard in English, finding exactly `printers`.
  std::unique_ptr<StartedProgram> start(const std::vector<std::string>& arguments, const std::string& printers) {
    const Environment environment = {{"LANG", "en_US.UTF-8"}, {"LC_ALL", std::nullopt},     {"LC_MESSAGES", std::nullopt},
                                     {"JEXCOMM_DEVICES", printers}, {"JEXCOMM_SCAN", std::nullopt}};
    return std::make_unique<StartedProgram>(JEX_PROGRAM, arguments, environment, machine_.root(), machine_.root());
  }

  std::string installedVersion() const {
    platform::RegValue value;
    if (platform::Registry().queryValue(L"Software\\TalvernInkjet\\JEX", L"Talvern_Q300-R400_Series", value) != 0) return "";
    const std::wstring text = value.text().value_or(L"?");
    return std::string(text.begin(), text.end());
  }

  // The dialogs the program opened, in order, from its log.
  std::vector<std::string> openedDialogs() const {
    std::vector<std::string> opened;
    for (const std::string& message : machine_.logMessages()) {
      // After the trace's name ("GuiMode::executeUpdateMode(): ").
      const size_t name = message.find("): ");
      if (name != std::string::npos && message.ends_with(" Dialog - Open")) {
        opened.push_back(message.substr(name + 3, message.size() - 14 - name - 3));
      }
    }
    return opened;
  }

  // The run's end; soon after a step of the user failed, when it would wait for nobody.
  ProgramRun finish(StartedProgram& jex) { return jex.wait(HasFailure() ? kGiveUpSeconds : kHangSeconds); }

  // Waits for the user's window or fails the test with what showed instead.
  unsigned long await(const DialogLook& look, double seconds = 60) {
    const unsigned long window = user_->await(look, seconds);
    EXPECT_NE(window, 0u) << user_->failure();
    return window;
  }

  jex_testing::PrivateMachine machine_{"wizard"};
  fs::path shots_;
  std::unique_ptr<WizardUser> user_;
};

TEST_F(Wizard, UpdatesTheTwoChosenPrintersAndRecordsTheInstalledVersion) {
  auto first = printer("127.0.0.2");
  auto second = printer("127.0.0.3");
  ASSERT_TRUE(first && second);
  auto jex = start({}, first->endpoint() + "," + second->endpoint());
  std::string failure;
  EXPECT_TRUE(e2e::updateThroughTheWizard(*user_, 2, failure)) << failure;
  const ProgramRun run = finish(*jex);
  EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
  EXPECT_EQ(firmwareOf("127.0.0.2"), kPackageVersion);
  EXPECT_EQ(firmwareOf("127.0.0.3"), kPackageVersion);
  EXPECT_EQ(installedVersion(), kPackageVersion);
  EXPECT_EQ(openedDialogs(), (std::vector<std::string>{"Welcome", "Eula", "Select Device", "Status", "Update", "Status",
                                                       "Update", "Summary"}));
}

TEST_F(Wizard, DecliningTheLicenceEndsWithFourAndTouchesNothing) {
  auto first = printer("127.0.0.2");
  ASSERT_TRUE(first);
  auto jex = start({}, first->endpoint());
  if (const unsigned long welcome = await(look::kWelcome)) user_->keys(welcome, "Return");
  if (const unsigned long licence = await(look::kLicence)) user_->click(licence, control::kSecond);
  const ProgramRun run = finish(*jex);
  EXPECT_EQ(run.exitCode, kExitFailed) << describe(run);
  EXPECT_EQ(installedVersion(), "");
  EXPECT_EQ(firmwareOf("127.0.0.2"), kOldVersion);
}

// The window of the status dialog closed while the printer takes its firmware: the window says
// that it closes once this printer is done, the printer ends its update with the new firmware and
// its restart, and the wizard then ends without starting the next printer.
TEST_F(Wizard, ClosingTheStatusWindowFinishesThePrinterFirstAndStartsNoOther) {
  auto slow = printer("127.0.0.2", {"--flash-seconds", "3"});
  auto next = printer("127.0.0.3");
  ASSERT_TRUE(slow && next);
  const std::string both = slow->endpoint() + "," + next->endpoint();
  auto jex = start({"-m", "3", "-d", both}, "");
  unsigned long window = await(look::kLicence);
  if (window != 0) user_->click(window, control::kConfirm);
  ASSERT_NE(window = await(look::kStatus), 0u);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  user_->close(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(jex->ended());
  user_->shoot(window, "status-closing");
  const ProgramRun run = finish(*jex);
  EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
  EXPECT_EQ(firmwareOf("127.0.0.2"), kPackageVersion);
  // Into the loader and back: the restart that follows the firmware was waited for.
  EXPECT_NE(jex_testing::readFile(stateFile("127.0.0.2")).find("\"restarts\": 2\n"), std::string::npos);
  EXPECT_EQ(firmwareOf("127.0.0.3"), kOldVersion);
  EXPECT_NE(jex_testing::readFile(stateFile("127.0.0.3")).find("\"restarts\": 0\n"), std::string::npos);
  EXPECT_EQ(openedDialogs(), (std::vector<std::string>{"Eula", "Status"}));
  bool told = false;
  for (const std::string& message : machine_.logMessages()) told = told || message.find("Window closed during the update, which ended first") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(installedVersion(), "");
}

TEST_F(Wizard, APrinterThatKeepsItsOldVersionGetsTheErrorDialogAndFailsInTheSummary) {
  auto stubborn = printer("127.0.0.2", {"--fault", "keep-old-version"});
  ASSERT_TRUE(stubborn);
  auto jex = start({}, stubborn->endpoint());
  unsigned long window = await(look::kWelcome);
  if (window != 0) user_->click(window, control::kConfirm);
  if ((window = await(look::kLicence)) != 0) user_->click(window, control::kConfirm);
  if ((window = await(look::kSelectDevice, 90)) != 0) user_->click(window, control::kConfirm);
  const unsigned long status = await(look::kStatus);
  // The error dialog opens over the status window, which stays until it is answered.
  if ((window = await(look::kError, 180)) != 0) {
    EXPECT_TRUE(user_->showing(status));
    user_->click(window, control::kConfirm);
  }
  if ((window = await(look::kSummary)) != 0) user_->click(window, control::kSecond);
  const ProgramRun run = finish(*jex);
  // The last device failed.
  EXPECT_EQ(run.exitCode, kExitFailed) << describe(run);
  EXPECT_EQ(installedVersion(), "");
  EXPECT_EQ(firmwareOf("127.0.0.2"), kOldVersion);
  EXPECT_TRUE(machine_.logContains("Summary List - Updated Device ")) << "the summary lists no device";
}

TEST_F(Wizard, CommandLineDevicesSkipTheWelcomeAndTheSelection) {
  auto first = printer("127.0.0.2");
  auto second = printer("127.0.0.3");
  ASSERT_TRUE(first && second);
  // The search list names nobody: the devices come from -d.
  auto jex = start({"-m", "3", "-d", first->endpoint() + "," + second->endpoint()}, "");
  unsigned long window = await(look::kLicence);
  if (window != 0) user_->click(window, control::kConfirm);
  await(look::kStatus);
  if ((window = await(look::kUpdate, 180)) != 0) user_->click(window, control::kConfirm);
  await(look::kStatus);
  // No update dialog after the last device and no summary in this mode.
  const ProgramRun run = finish(*jex);
  EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
  EXPECT_EQ(firmwareOf("127.0.0.2"), kPackageVersion);
  EXPECT_EQ(firmwareOf("127.0.0.3"), kPackageVersion);
  EXPECT_EQ(installedVersion(), kPackageVersion);
  EXPECT_EQ(openedDialogs(), (std::vector<std::string>{"Eula", "Status", "Update", "Status"}));
}

TEST_F(Wizard, ACommandLineEntryWithoutAPrinterGetsItsStatusLine) {
  auto gone = printer("127.0.0.3");
  ASSERT_TRUE(gone);
  const std::string nobody = gone->endpoint();
  gone->stop();
  auto first = printer("127.0.0.2");
  ASSERT_TRUE(first);
  auto jex = start({"-m", "3", "-e", "1", "-d", first->endpoint() + "," + nobody}, "");
  if (const unsigned long window = await(look::kLicence)) user_->click(window, control::kConfirm);
  await(look::kStatus);
  const ProgramRun run = finish(*jex);
  EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
  EXPECT_EQ(run.output, "Device: " + nobody + ", Result: Failure, ErrorCode: ErrorIPNoPrinter\n");
  EXPECT_EQ(firmwareOf("127.0.0.2"), kPackageVersion);
}

// Without a display the wizard modes say so in one line and end; app mode 2 never needs one.
TEST(WithoutDisplay, TheWizardModesEndWithOneLineAndAppModeTwoRuns) {
  jex_testing::PrivateMachine machine("nodisplay");
  const Environment noDisplay = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"-m", "3", "-d", "x"}}) {
    const ProgramRun run = e2e::runProgram(JEX_PROGRAM, arguments, noDisplay, machine.root(), kHangSeconds, machine.root());
    EXPECT_EQ(run.exitCode, kExitFailed) << describe(run);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(run.errors.ends_with("\n")) << run.errors;
    EXPECT_LT(run.seconds, 1.0) << describe(run);
    std::printf("jex %s without a display: %.2f s, %s", arguments.empty() ? "" : "-m 3 -d x", run.seconds,
                run.errors.c_str());
  }
  auto printer = SimulatorProcess::startQuick("127.0.0.2:0");
  ASSERT_TRUE(printer);
  const ProgramRun run = e2e::runProgram(JEX_PROGRAM, {"-m", "2", "-d", printer->endpoint()}, noDisplay, machine.root(),
                                         kHangSeconds, machine.root());
  EXPECT_EQ(run.exitCode, kExitSuccess) << describe(run);
  EXPECT_EQ(run.errors, "");
}

// Every dialog of the preview in four languages: it shows with its own look, and its screenshot
// is kept for a reader to judge the texts. The program is ended after each screenshot.
class Preview : public ::testing::TestWithParam<std::string> {};

TEST_P(Preview, EveryDialogShowsWithItsLook) {
  const std::string code = GetParam();
  ASSERT_FALSE(xServer->server->display().empty()) << "no Xvfb could be started";
  const std::map<std::string, std::string> locales = {
      {"en", "en_US.UTF-8"}, {"de", "de_DE.UTF-8"}, {"ja", "ja_JP.UTF-8"}, {"zh_TW", "zh_TW.UTF-8"}};
  // The two-letter licence wins over the regional one: a Taiwanese user, with the package's
  // "ZH" and "ZH_TW" licences, gets the "zh" library.
  const std::string library = code == "zh_TW" ? "zh" : code;
  const DialogLook* const looks[] = {
      &look::kWelcome, &look::kLicence,  &look::kSelectDeviceSearching, &look::kSelectAddress, &look::kStatus,
      &look::kUpdate,  &look::kSummary,  &look::kError,  &look::kError, &look::kError, &look::kError,
      &look::kErrorSpr, &look::kErrorRev, &look::kErrorRetry};
  jex_testing::PrivateMachine machine("preview");
  const fs::path shots = fs::path(JEX_SCREENSHOT_DIR) / "preview" / code;
  fs::remove_all(shots);
  std::string error;
  auto user = WizardUser::make(languageLibrary(library), fs::path(JEX_STAGE_DIR) / "package" / "mback.bmp",
                               machine.root() / "steps", error);
  ASSERT_NE(user, nullptr) << error;
  fs::create_directories(shots);
  for (int n = 1; n <= 14; ++n) {
    SCOPED_TRACE(code + " -dialog " + std::to_string(n));
    StartedProgram jex(JEX_PROGRAM, {"-dialog", std::to_string(n)},
                       {{"LANG", locales.at(code)}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}},
                       machine.root(), machine.root());
    const unsigned long window = user->await(*looks[n - 1], 60);
    EXPECT_NE(window, 0u) << user->failure();
    if (window != 0) {
      fs::copy_file(user->screenshots().back(), shots / (std::to_string(n) + ".png"), fs::copy_options::overwrite_existing);
    }
    jex.wait(0);
    // The next program's window may get this one's number.
    EXPECT_TRUE(user->awaitNoWindow(10));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Preview, ::testing::Values("en", "de", "ja", "zh_TW"),
                         [](const auto& info) { return info.param; });

}  // namespace
