// The update pass: results, device statuses, skipped devices, the installed-version record and
// Ctrl-C between devices.
#include "NoGuiUpdateMode/UpdatePass.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "NoGuiUpdateMode/RunSignals.h"
#include "NoGuiUpdateMode/testing/RunFixture.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class UpdatePass : public nogui_testing::RunFixture {
 protected:
  // The run keeps Ctrl-C ignored when it started that way (a background job); these tests need
  // it at its default handling, as from a terminal.
  UpdatePass() { ::signal(SIGINT, SIG_DFL); }

  void twoDevices(int32_t firstResult, int32_t secondResult) {
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00")};
    updater.devices[0].updateResult = firstResult;
    updater.devices[1].updateResult = secondResult;
  }
};

TEST_F(UpdatePass, TheLastHandledDeviceDecidesTheResult) {
  const struct {
    int32_t first, second, result;
    const char* secondOutcome;
  } cases[] = {
      {0, 0, 0, "Updated"},
      {9, 0, 0, "Updated"},
      {0, 9, 14, "Failed"},
      {0, 12, 12, "Revision not accepted"},
      {0, 13, 13, "No answer"},
      {0, 5, 14, "Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "update results " << c.first << ", " << c.second);
    twoDevices(c.first, c.second);
    updater.updated.clear();
    commandLine({L"-m", L"2"});
    const nogui_testing::RunOutput output = run();
    EXPECT_EQ(output.result, c.result);
    EXPECT_EQ(updater.updated, (std::vector<std::wstring>{L"PRN1", L"PRN2"}));
    EXPECT_THAT(output.text, HasSubstr(c.secondOutcome));
  }
}

TEST_F(UpdatePass, RecordsEachDeviceStatusAndTheInstalledVersionOnlyAfterAnUpdate) {
  twoDevices(9, 13);
  commandLine({L"-m", L"2"});
  std::vector<int32_t> statuses;
  // The device list is emptied at the end of the run; look at it while the last update runs.
  updater.duringUpdate = [&](const std::wstring& name) {
    if (name != L"PRN2") return;
    JEXDevice device;
    options.getDeviceAt(0, device);
    statuses.push_back(device.getUpdateStatus());
  };
  EXPECT_EQ(run().result, 13);
  EXPECT_EQ(statuses, std::vector<int32_t>{2});
  EXPECT_EQ(installedVersion(), L"");

  twoDevices(9, 0);
  updater.duringUpdate = nullptr;
  EXPECT_EQ(run().result, 0);
  EXPECT_EQ(installedVersion(), L"M612_V082511_00");
}

TEST_F(UpdatePass, WithUpdatesNotForcedSkipsDevicesThatAreUpToDate) {
  twoDevices(0, 0);
  updater.devices[1].packageNewer = false;
  commandLine({L"-m", L"2", L"-e", L"1", L"-f", L"2"});
  nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 16);
  EXPECT_EQ(updater.updated, std::vector<std::wstring>{L"PRN1"});
  EXPECT_THAT(output.text, HasSubstr("Device: PRN2, Result: Failure, ErrorCode: DeviceAlreadyUpToDate\n"));
  EXPECT_THAT(output.text, HasSubstr("Skipped: already up to date."));

  updater.devices[0].packageNewer = false;
  updater.updated.clear();
  output = run();
  EXPECT_EQ(output.result, 17);
  EXPECT_TRUE(updater.updated.empty());
}

TEST_F(UpdatePass, ForcedUpdatesNeverAskWhetherThePackageIsNewer) {
  twoDevices(0, 0);
  updater.devices[0].packageNewer = false;
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run().result, 0);
  EXPECT_EQ(updater.newerQuestions, 0);
  EXPECT_EQ(updater.updated.size(), 2u);
}

TEST_F(UpdatePass, TheSummaryShowsEveryDevice) {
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

TEST_F(UpdatePass, AFirstInterruptFinishesTheDeviceAndStopsBeforeTheNext) {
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

TEST_F(UpdatePass, AnInterruptDuringTheLastDeviceChangesNothing) {
  twoDevices(0, 0);
  updater.duringUpdate = [](const std::wstring& name) {
    if (name == L"PRN2") ::raise(SIGINT);
  };
  commandLine({L"-m", L"2"});
  EXPECT_EQ(run().result, 0);
}

TEST_F(UpdatePass, ARunStartedWithInterruptsIgnoredKeepsIgnoringThem) {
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

TEST_F(UpdatePass, ASecondInterruptEndsTheProcessAtOnce) {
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
    updater.duringUpdate = [](const std::wstring&) {
      ::raise(SIGINT);
      ::raise(SIGINT);
      ::_exit(0);  // not reached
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
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_THAT(text, HasSubstr(std::string(nogui::kFirstInterruptNotice) + nogui::kSecondInterruptNotice));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("PRN2")));
}

}  // namespace
