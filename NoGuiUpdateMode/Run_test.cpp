// A whole run of the mode on the console: outcomes, status lines, problems with the entries, the
// summary, the installed-version record and Ctrl-C between devices.
#include "NoGuiUpdateMode/Run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "NoGuiUpdateMode/RunSignals.h"
#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;
using ::testing::Not;

class NonInteractiveRun : public nogui_testing::NonInteractiveRunFixture {
 protected:
  // The run keeps Ctrl-C ignored when it started that way (a background job); these tests need
  // it at its default handling, as from a terminal.
  NonInteractiveRun() { ::signal(SIGINT, SIG_DFL); }

  void twoDevices(int32_t firstResult, int32_t secondResult) {
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00")};
    updater.devices[0].updateResult = firstResult;
    updater.devices[1].updateResult = secondResult;
  }
};

TEST_F(NonInteractiveRun, TellsEachOutcomeOnTheConsole) {
  const struct {
    int32_t updateResult, result;
    const char* line;
  } cases[] = {
      {0, 0, "  Progress: 100% (0:00)\n  Updated in 0:00.\n"},
      {12, 12, "  Not updated: the device's revision does not accept this package; nothing was sent (after 0:00).\n"},
      {13, 13, "  Not updated: the device did not answer; nothing was sent (after 0:00).\n"},
      {9, 14, "  Failed: the update did not complete (after 0:00).\n"},
      {5, 14, "  Failed: the update did not complete (result 5) (after 0:00).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "update result " << c.updateResult);
    twoDevices(0, c.updateResult);
    commandLine({L"-m", L"2"});
    const nogui_testing::RunOutput output = run();
    EXPECT_EQ(output.result, c.result);
    EXPECT_THAT(output.text, HasSubstr(std::string("Device 2 of 2: PRN2 (firmware M612_V061511_00, package M612_V082511_00)\n") + c.line));
  }
}

TEST_F(NonInteractiveRun, RecordsTheInstalledVersionOnlyAfterAnUpdate) {
  twoDevices(9, 13);
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run().result, 13);
  EXPECT_EQ(installedVersion(), L"");

  twoDevices(9, 0);
  EXPECT_EQ(run().result, 0);
  EXPECT_EQ(installedVersion(), L"M612_V082511_00");
}

TEST_F(NonInteractiveRun, SkippedDevicesGetAStatusLineWhenAskedFor) {
  twoDevices(0, 0);
  updater.devices[1].packageNewer = false;
  commandLine({L"-m", L"2", L"-e", L"1", L"-f", L"2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 16);
  EXPECT_THAT(output.text, HasSubstr("Device: PRN2, Result: Failure, ErrorCode: DeviceAlreadyUpToDate\n"
                                     "Device 2 of 2: PRN2 (firmware M612_V061511_00, package M612_V082511_00)\n"
                                     "  Skipped: already up to date.\n"));
}

TEST_F(NonInteractiveRun, ProblemsWithTheEntriesAreToldOnTheConsole) {
  updater.devices = {listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00")};
  updater.devices[0].compatible = false;
  updater.devices[0].incompatibleStatus = compatibility_status::kWrongModel;
  updater.addressStatus = {{L"10.0.0.8", 3}};
  commandLine({L"-m", L"2", L"-d", L"NOPE,10.0.0.7,10.0.0.8,PRN2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 17);
  EXPECT_THAT(output.text, Not(HasSubstr("Device: NOPE")));
  EXPECT_THAT(output.text, HasSubstr("Looking for the devices named on the command line...\n"
                                     "NOPE: no device of this name was found.\n"
                                     "10.0.0.7: no printer answers at this address.\n"
                                     "10.0.0.8: the printer at this address is not a model that this package fits.\n"
                                     "PRN2: the device is not a model that this package fits.\n"));
}

TEST_F(NonInteractiveRun, WithoutEntriesAndWithoutDevicesSaysSoAndEndsWith25) {
  commandLine({L"-m", L"2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 25);
  EXPECT_THAT(output.text, HasSubstr("Looking for compatible devices...\nNo compatible device was found."));
  EXPECT_EQ(installedVersion(), L"");
}

TEST_F(NonInteractiveRun, TheSummaryShowsEveryDevice) {
  twoDevices(0, 9);
  commandLine({L"-m", L"2", L"-d", L"PRN1,PRN2,NOPE"});
  const std::string text = run().text;
  const size_t summary = text.find("Summary:\n");
  ASSERT_NE(summary, std::string::npos) << text;
  EXPECT_EQ(text.substr(summary),
            "Summary:\n"
            "  Device  Old version      New version      Outcome\n"
            "  NOPE    -                -                Not found\n"
            "  PRN1    M612_V061511_00  M612_V082511_00  Updated\n"
            "  PRN2    M612_V061511_00  not confirmed    Failed\n");
}

TEST_F(NonInteractiveRun, AFirstInterruptFinishesTheDeviceAndStopsBeforeTheNext) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                     listedDevice(L"PRN3", L"10.0.0.3", L"M612_V061511_00")};
  updater.duringUpdate = [](const std::wstring&) { ::raise(SIGINT); };
  commandLine({L"-m", L"2"});
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_EQ(output.result, 14);
  EXPECT_THAT(output.text, HasSubstr(nogui::kFirstInterruptNotice));
  EXPECT_THAT(output.text, HasSubstr("Stopped after the interrupt: 2 devices were not attempted.\n"));
  EXPECT_THAT(output.text, HasSubstr("  PRN3    M612_V061511_00  M612_V061511_00  Not attempted (interrupted)\n"));
  // The device that was finished counts.
  EXPECT_EQ(installedVersion(), L"M612_V082511_00");
  // The handling ends with the run.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(NonInteractiveRun, AnInterruptDuringTheLastDeviceChangesNothing) {
  twoDevices(0, 0);
  updater.duringUpdate = [](const std::wstring& name) {
    if (name == L"PRN2") ::raise(SIGINT);
  };
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run().result, 0);
}

TEST_F(NonInteractiveRun, ARunStartedWithInterruptsIgnoredKeepsIgnoringThem) {
  twoDevices(0, 0);
  updater.duringUpdate = [](const std::wstring&) { ::raise(SIGINT); };
  ::signal(SIGINT, SIG_IGN);
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run().result, 0);
  EXPECT_EQ(updater.updated.size(), 2u);
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  ::signal(SIGINT, SIG_DFL);
}

TEST_F(NonInteractiveRun, ASecondInterruptEndsTheRunAtOnceAndTellsTheDeviceItCutShort) {
  twoDevices(0, 0);
  commandLine({L"-m", L"2"});
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(output[1], 1);
    ::close(output[0]);
    ::close(output[1]);
    // The update goes on until the process ends under it.
    updater.duringUpdate = [](const std::wstring&) {
      ::raise(SIGINT);
      ::raise(SIGINT);
      for (;;) ::pause();
    };
    nogui::Console console(false);
    nogui::runNonInteractive(options, updater, console, nullptr);
    ::_exit(0);
  }
  ::close(output[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(output[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4) << "status " << status;
  // The notices are written at once, the run's lines by its output's own thread: either may come first.
  EXPECT_THAT(text, HasSubstr(nogui::kFirstInterruptNotice));
  EXPECT_THAT(text, HasSubstr(nogui::kSecondInterruptNotice));
  EXPECT_THAT(text, HasSubstr("  Interrupted during the update (after 0:00): the run was stopped at once.\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("PRN2")));
}

}  // namespace
