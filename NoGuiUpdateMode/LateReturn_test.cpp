// A device that comes back late with the new firmware: told on the console and in the JSON
// lines, revised in the history, and counted in the exit code.
#include <gtest/gtest.h>

#include "NoGuiUpdateMode/testing/JsonLines.h"
#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"
#include "Updater/UpdateCause.h"
#include "program/history/UpdateHistory.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class LateReturn : public nogui_testing::NonInteractiveRunFixture {
 protected:
  // PRN2 fails as not back in time; whether it reports the package's version when asked again
  // is `comesBack`.
  void fleet(bool comesBack) {
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                       listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00")};
    updater.devices[1].updateResult = 9;
    updater.devices[1].cause = update_cause::kNotBack;
    updater.devices[1].causeDetail = 60;
    updater.duringUpdate = [this, comesBack](const std::wstring& name) {
      // The scripted updater answers the version question from the record the search returns.
      if (name == L"PRN2" && comesBack) updater.devices[1].record.currVer = L"M612_V082511_00";
    };
    commandLine({L"-m", L"2"});
  }

  std::vector<history::Attempt> history() {
    std::wstring error;
    std::vector<history::Attempt> attempts;
    auto db = history::UpdateHistory::open((env.root() / "profile" / "JEXhistory.db").wstring(), false, error);
    if (db == nullptr || !db->list({}, attempts, error)) ADD_FAILURE() << std::string(error.begin(), error.end());
    return attempts;
  }
};

TEST_F(LateReturn, ABackDeviceCountsAsUpdatedEverywhere) {
  fleet(true);
  const nogui_testing::RunOutput output = run(false, parallel(1));
  EXPECT_EQ(output.result, 0);
  EXPECT_THAT(output.text, HasSubstr("  Failed: the update did not complete (after 0:00): did not come back within FlashTimeout (60 s).\n"
                                     "1 device that did not confirm the update in time will be asked again in 1:00.\n"
                                     "PRN2: Updated (confirmed late): now reports M612_V082511_00.\n"));
  EXPECT_THAT(output.text, HasSubstr("  PRN2    M612_V061511_00  M612_V082511_00  Updated (confirmed late)\n"));
  EXPECT_EQ(installedVersion(), L"M612_V082511_00");
  const auto attempts = history();
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[1].outcome, L"Updated (confirmed late)");
  EXPECT_EQ(attempts[1].result, 0);
  EXPECT_EQ(attempts[1].newVersion, L"M612_V082511_00");
  EXPECT_EQ(attempts[1].cause, L"");

  nogui::RunSettings json = parallel(1);
  json.mode.json = true;
  json.mode.graceSeconds = 5;
  updater.devices[1].record.currVer = L"M612_V061511_00";
  const auto objects = nogui_testing::parseJsonLines(run(false, json).text);
  const auto outcomes = nogui_testing::eventsOf(objects, "device-outcome");
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[2].at("device"), "PRN2");
  EXPECT_EQ(outcomes[2].at("outcome"), "Updated (confirmed late)");
  EXPECT_EQ(outcomes[2].at("result"), "0");
  const auto end = nogui_testing::eventsOf(objects, "run-end").at(0);
  EXPECT_EQ(end.at("exitCode"), "0");
  EXPECT_EQ(end.at("counts"), R"({"failed": 0, "notAttempted": 0, "notFound": 0, "skipped": 0, "updated": 2})");
}

TEST_F(LateReturn, ADeviceStillNotBackKeepsItsFailure) {
  fleet(false);
  const nogui_testing::RunOutput output = run(false, parallel(1));
  EXPECT_EQ(output.result, 14);
  EXPECT_THAT(output.text, ::testing::Not(HasSubstr("confirmed late")));
  EXPECT_THAT(output.text, HasSubstr("  PRN2    M612_V061511_00  not confirmed    Failed: did not come back within FlashTimeout (60 s)\n"));
  EXPECT_EQ(history()[1].outcome, L"Failed");
}

TEST_F(LateReturn, ARunWithoutTheFleetOptionsDoesNotAskAgain) {
  fleet(true);
  const nogui_testing::RunOutput output = run();
  EXPECT_EQ(output.result, 14);
  EXPECT_THAT(output.text, ::testing::Not(HasSubstr("asked again")));
}

}  // namespace
