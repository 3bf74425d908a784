// "-o json": the run as JSON lines that a real parser reads, one per event, and nothing else
// on the standard output.
#include "NoGuiUpdateMode/JsonReport.h"

#include <gtest/gtest.h>

#include "NoGuiUpdateMode/JsonLine.h"
#include "NoGuiUpdateMode/testing/JsonLines.h"
#include "NoGuiUpdateMode/testing/NonInteractiveRunFixture.h"

namespace {

using nogui_testing::eventsOf;
using nogui_testing::listedDevice;

class JsonOutput : public nogui_testing::NonInteractiveRunFixture {
 protected:
  nogui::RunSettings json(int32_t workers = 1) {
    nogui::RunSettings settings = parallel(workers);
    settings.mode.json = true;
    return settings;
  }
};

TEST_F(JsonOutput, EveryEventIsOneObjectInOrder) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00"),
                     listedDevice(L"PRN3", L"10.0.0.3", L"M612_V082511_00")};
  updater.devices[0].progress = {{400, 10}, {400, 20}, {400, 30}, {1000, 60}};
  updater.devices[1].updateResult = 9;
  updater.devices[2].packageNewer = false;
  commandLine({L"-m", L"2", L"-e", L"1", L"-f", L"2", L"-d", L"PRN1,PRN2,PRN3,NOPE"});
  const nogui_testing::RunOutput output = run(false, json());
  EXPECT_EQ(output.result, 17);
  const auto objects = nogui_testing::parseJsonLines(output.text);
  ASSERT_FALSE(objects.empty());
  std::vector<std::string> sequence;
  for (const auto& object : objects) {
    EXPECT_EQ(object.count("time"), 1u);
    sequence.push_back(object.at("event") + (object.count("device") ? " " + object.at("device") : ""));
  }
  EXPECT_EQ(sequence, (std::vector<std::string>{
                          "run-start", "device-outcome NOPE", "device-found PRN1", "device-found PRN2",
                          "device-found PRN3", "device-start PRN1", "progress PRN1", "progress PRN1", "device-outcome PRN1",
                          "device-start PRN2", "device-outcome PRN2", "device-outcome PRN3", "run-end"}));
  const auto start = eventsOf(objects, "run-start").at(0);
  EXPECT_EQ(start.at("package"), "M612_V082511_00");
  EXPECT_EQ(start.at("model"), "Talvern Q300-R400 Series");
  EXPECT_EQ(start.at("options"),
            R"({"devices": "PRN1,PRN2,PRN3,NOPE", "force": false, "graceSeconds": 60, "listOnly": false, "parallel": 1})");
  const auto outcomes = eventsOf(objects, "device-outcome");
  EXPECT_EQ(outcomes[0].at("result"), "25");
  EXPECT_EQ(outcomes[0].at("outcome"), "Not found");
  EXPECT_EQ(outcomes[0].at("error"), "no device of this name was found");
  EXPECT_EQ(outcomes[1].at("outcome"), "Updated");
  EXPECT_EQ(outcomes[1].at("oldVersion"), "M612_V061511_00");
  EXPECT_EQ(outcomes[1].at("newVersion"), "M612_V082511_00");
  EXPECT_EQ(outcomes[1].at("seconds"), "2.2");
  EXPECT_EQ(outcomes[1].at("error"), "null");
  EXPECT_EQ(outcomes[2].at("result"), "14");
  EXPECT_EQ(outcomes[2].at("newVersion"), "null");
  EXPECT_EQ(outcomes[2].at("error"), "Failed: the update did not complete");
  EXPECT_EQ(outcomes[3].at("result"), "16");
  const auto end = eventsOf(objects, "run-end").at(0);
  EXPECT_EQ(end.at("result"), "17");
  EXPECT_EQ(end.at("exitCode"), "8");
  EXPECT_EQ(end.at("counts"), R"({"failed": 1, "notAttempted": 0, "notFound": 1, "skipped": 1, "updated": 1})");
}

TEST_F(JsonOutput, DevicesUpdatedAtOnceGiveTheSameOutcomes) {
  updater.devices = {listedDevice(L"PRN1", L"10.0.0.5", L"M612_V061511_00"),
                     listedDevice(L"PRN2", L"10.0.0.4", L"M612_V061511_00")};
  updater.devices[0].updateResult = 13;
  commandLine({L"-m", L"2"});
  const auto outcomes = [](const std::string& text) {
    std::vector<std::string> found;
    for (const auto& o : eventsOf(nogui_testing::parseJsonLines(text), "device-outcome"))
      found.push_back(o.at("device") + " " + o.at("result") + " " + o.at("outcome") + " " + o.at("newVersion"));
    std::sort(found.begin(), found.end());
    return found;
  };
  const nogui_testing::RunOutput one = run(false, json(1));
  const nogui_testing::RunOutput two = run(false, json(2));
  EXPECT_EQ(one.result, 0);
  EXPECT_EQ(two.result, 0);
  EXPECT_EQ(outcomes(one.text), outcomes(two.text));
  EXPECT_EQ(outcomes(one.text), (std::vector<std::string>{"PRN1 13 No answer M612_V061511_00",
                                                          "PRN2 0 Updated M612_V082511_00"}));
}

TEST_F(JsonOutput, TextsAreEscaped) {
  nogui::JsonLine line;
  line.text("device", std::wstring(L"a\"b\\c\nd\x1b" L"e\x85" L"f\u00fc"));
  EXPECT_EQ(line.str(), "{\"device\":\"a\\\"b\\\\c\\nd\\u001be\\u0085f\xc3\xbc\"}");
  const auto parsed = nogui_testing::parseJsonLines(line.str() + "\n");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].at("device"), "a\"b\\c d\x1b" "e\xc2\x85" "f\xc3\xbc");
}

}  // namespace
