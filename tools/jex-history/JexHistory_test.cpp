// jex-history as a user runs it: the attempts as a table or as JSON lines, filtered by device
// and time, and a clear error for a history that cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "NoGuiUpdateMode/testing/JsonLines.h"
#include "program/history/UpdateHistory.h"
#include "program/testing/TestEnvironment.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class JexHistory : public ::testing::Test {
 protected:
  JexHistory() {
    std::wstring error;
    auto history = history::UpdateHistory::open(path().wstring(), true, error);
    for (const auto& [device, started, result] : {std::tuple{L"PRN1", L"2026-05-03T10:00:00.000Z", 0},
                                                   std::tuple{L"PRN2", L"2026-05-04T10:00:00.000Z", 14}}) {
      history::Attempt a;
      a.device = device;
      a.address = L"10.0.0.5";
      a.oldVersion = L"M612_V061511_00";
      a.packageVersion = L"M612_V082511_00";
      a.newVersion = result == 0 ? L"M612_V082511_00" : L"";
      a.result = result;
      a.outcome = result == 0 ? L"Updated" : L"Failed";
      a.cause = result == 0 ? L"" : L"still reports the old version after 3 tries";
      a.started = started;
      a.ended = started;
      a.program = L"jex -m 2";
      EXPECT_TRUE(history->record(a, error));
    }
  }

  std::filesystem::path path() const { return env.root() / "profile" / "JEXhistory.db"; }

  int run(const std::vector<std::string>& arguments, std::string& output, std::string* errors = nullptr) {
    return env.run(JEX_HISTORY_BINARY, arguments, {}, &output, "", errors);
  }

  testing_env::TestEnvironment env;
};

TEST_F(JexHistory, ListsTheAttemptsAsATable) {
  std::string output;
  EXPECT_EQ(run({}, output), 0);
  EXPECT_THAT(output, HasSubstr("Started (UTC)             Device  Address   Old version      New version      Outcome"));
  EXPECT_THAT(output, HasSubstr("2026-05-04T10:00:00.000Z  PRN2    10.0.0.5  M612_V061511_00  -                "
                                "Failed: still reports the old version after 3 tries  jex -m 2\n"));
  EXPECT_EQ(run({"--device", "PRN1"}, output), 0);
  EXPECT_THAT(output, Not(HasSubstr("PRN2")));
  EXPECT_EQ(run({"--since", "2026-05-04"}, output), 0);
  EXPECT_THAT(output, Not(HasSubstr("PRN1")));
  EXPECT_EQ(run({"--device", "NOPE"}, output), 0);
  EXPECT_EQ(output, "No update attempts recorded.\n");
}

TEST_F(JexHistory, ListsTheAttemptsAsJsonLines) {
  std::string output;
  EXPECT_EQ(run({"-o", "json", "--since", "2026-05-04T09"}, output), 0);
  const auto objects = nogui_testing::parseJsonLines(output);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].at("device"), "PRN2");
  EXPECT_EQ(objects[0].at("result"), "14");
  EXPECT_EQ(objects[0].at("newVersion"), "null");
  EXPECT_EQ(objects[0].at("cause"), "still reports the old version after 3 tries");
}

TEST_F(JexHistory, SaysWhyItCannotList) {
  std::string output, errors;
  EXPECT_EQ(run({"--db", (env.root() / "missing.db").string()}, output, &errors), 2);
  EXPECT_THAT(errors, HasSubstr("jex-history: the history " + (env.root() / "missing.db").string() + " cannot be read: "));
}

// Which attempts each accepted --since and repeated --device lists, by device.
TEST_F(JexHistory, FiltersByEveryDocumentedTimeAndByAnyOfSeveralDevices) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> listed;
  } cases[] = {
      {{"--since", "2026-05-04"}, {"PRN2"}},
      {{"--since", "2026-05-03T11"}, {"PRN2"}},
      {{"--since", "2026-05-04T10:00"}, {"PRN2"}},
      {{"--since", "2026-05-04T10:00:01"}, {}},
      {{"--since", "2026-05-03T10:00:00.000Z"}, {"PRN1", "PRN2"}},
      {{"--since", "2024-02-29"}, {"PRN1", "PRN2"}},
      {{"--device", "PRN1", "--device", "PRN2"}, {"PRN1", "PRN2"}},
      {{"--device", "NOPE", "--device", "PRN2", "--since", "2026-05-01"}, {"PRN2"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", "json"});
    std::string output, errors;
    EXPECT_EQ(run(arguments, output, &errors), 0) << c.arguments[1] << errors;
    std::vector<std::string> listed;
    for (const auto& object : nogui_testing::parseJsonLines(output)) listed.push_back(object.at("device"));
    EXPECT_EQ(listed, c.listed) << c.arguments[1];
    EXPECT_EQ(errors, "");
  }
}

TEST_F(JexHistory, RefusesWhatItCannotUseInOneLine) {
  const std::vector<std::string> refused[] = {
      {"--since", "2026-5-4"},
      {"--since", "1 week ago"},
      {"--since", "2026-02-29"},
      {"--since", "2026-05-04T24"},
      {"--since", "2026-05-04T10:00Z"},
      {"--since", ""},
      {"--since", "2026-05-04", "--since", "2026-05-05"},
      {"--db", "a.db", "--db", "b.db"},
      {"-o", "xml"},
      {"--verbose"},
      {"--device"},
  };
  for (const auto& arguments : refused) {
    std::string output, errors;
    EXPECT_EQ(run(arguments, output, &errors), 1) << arguments.back();
    EXPECT_EQ(output, "");
    EXPECT_TRUE(errors.starts_with("jex-history: ") && errors.find('\n') == errors.size() - 1) << errors;
  }
}

TEST_F(JexHistory, HelpTellsTheOptions) {
  for (const char* help : {"-h", "--help"}) {
    std::string output, errors;
    EXPECT_EQ(run({"--device", "PRN1", help}, output, &errors), 0);
    EXPECT_TRUE(output.starts_with("usage: jex-history [--device NAME]... [--since TIME] [-o json] [--db FILE]\n")) << output;
    EXPECT_THAT(output, HasSubstr("Every option but --device is given at most once.\n"));
    EXPECT_EQ(errors, "");
  }
}

}  // namespace
