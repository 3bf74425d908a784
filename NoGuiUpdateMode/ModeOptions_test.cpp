// The mode's own options, read from the whole argument vector in the program's grammar.
#include "NoGuiUpdateMode/ModeOptions.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  std::vector<std::wstring> arguments;  // after the program path
  int32_t parallel, grace;
  bool json, checkLateReturns;
};

std::optional<nogui::ModeOptions> read(std::vector<std::wstring> arguments, std::wstring& error) {
  arguments.insert(arguments.begin(), L"/opt/jex");
  return nogui::readModeOptions(arguments, error);
}

TEST(ModeOptions, ReadsItsOptionsAmongThoseOfTheProgram) {
  const Case cases[] = {
      {{L"-m", L"2", L"-d", L"a,b"}, 1, 60, false, false},
      {{L"-m", L"2", L"-p", L"16", L"-o", L"json", L"-g", L"5"}, 16, 5, true, true},
      {{L"-p", L"1", L"-p", L"64", L"-g", L"0"}, 64, 0, false, true},
      {{L"-p", L"1"}, 1, 60, false, true},
      {{L"-o", L"json"}, 1, 60, true, false},
      // A value of another option is never read as an option.
      {{L"-d", L"-p", L"-e", L"1"}, 1, 60, false, false},
      // Unknown options take their value with them, as the program's parser does.
      {{L"-x", L"-p", L"-g", L"7"}, 1, 7, false, true},
  };
  for (const Case& c : cases) {
    std::wstring error;
    const std::optional<nogui::ModeOptions> options = read(c.arguments, error);
    ASSERT_TRUE(options) << c.arguments.size() << " arguments: " << std::string(error.begin(), error.end());
    EXPECT_EQ(options->parallel, c.parallel);
    EXPECT_EQ(options->graceSeconds, c.grace);
    EXPECT_EQ(options->json, c.json);
    EXPECT_EQ(options->checkLateReturns, c.checkLateReturns);
  }
}

TEST(ModeOptions, AnInvalidValueIsRefusedWithAReason) {
  const std::pair<std::vector<std::wstring>, std::wstring> cases[] = {
      {{L"-p", L"0"}, L"-p wants the number of devices to update at once, from 1 to 64; not \"0\"."},
      {{L"-p", L"65"}, L"-p wants the number of devices to update at once, from 1 to 64; not \"65\"."},
      {{L"-p", L"4x"}, L"-p wants the number of devices to update at once, from 1 to 64; not \"4x\"."},
      {{L"-p", L" 4"}, L"-p wants the number of devices to update at once, from 1 to 64; not \" 4\"."},
      {{L"-o", L"xml"}, L"-o knows only the output json; not \"xml\"."},
      {{L"-g", L"-1"}, L"-g wants the grace period in seconds, from 0 to 86400; not \"-1\"."},
      {{L"-g", L"99999999999"}, L"-g wants the grace period in seconds, from 0 to 86400; not \"99999999999\"."},
      {{L"-m", L"2", L"-p"}, L"-p needs a value."},
  };
  for (const auto& [arguments, message] : cases) {
    std::wstring error;
    EXPECT_FALSE(read(arguments, error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
