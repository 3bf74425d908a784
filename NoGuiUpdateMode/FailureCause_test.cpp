// Why a device failed, as the updater tells it, in the outcome line, the summary and the JSON.
#include <gtest/gtest.h>

#include "NoGuiUpdateMode/testing/JsonLines.h"
#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"
#include "Updater/UpdateCause.h"

namespace {

using nogui_testing::listedDevice;
using ::testing::HasSubstr;

class FailureCause : public nogui_testing::NonInteractiveRunFixture {};

TEST_F(FailureCause, IsToldWhereverTheOutcomeIs) {
  const struct {
    int32_t cause, detail;
    const char* text;
  } cases[] = {
      {update_cause::kOldVersion, 4, "still reports the old version after 4 tries"},
      {update_cause::kNotBack, 60, "did not come back within FlashTimeout (60 s)"},
      {update_cause::kNoRestart, 8, "did not restart within FlashTimeout (8 s)"},
      {update_cause::kBusy, 0, "the device was busy"},
      {update_cause::kFileNotSent, update_cause::kSendFileRefused, "the device refused the firmware file"},
      {update_cause::kWrongReply, 0, "a command got a wrong reply"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00")};
    updater.devices[0].updateResult = 9;
    updater.devices[0].cause = c.cause;
    updater.devices[0].causeDetail = c.detail;
    commandLine({L"-m", L"2"});
    const std::string text = run().text;
    EXPECT_THAT(text, HasSubstr(std::string("  Failed: the update did not complete (after 0:00): ") + c.text + ".\n"));
    EXPECT_THAT(text, HasSubstr(std::string("  PRN1    M612_V061511_00  not confirmed  Failed: ") + c.text + "\n"));

    nogui::RunSettings json;
    json.mode.json = true;
    const auto outcomes = nogui_testing::eventsOf(nogui_testing::parseJsonLines(run(false, json).text), "device-outcome");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].at("cause"), c.text);
  }
}

}  // namespace
