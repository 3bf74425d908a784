#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "testing/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(CommandLine, DecodesWithTheUsersLocaleAndLeavesTheProcessLocaleAlone) {
  std::setlocale(LC_ALL, "C");
  const char* argv[] = {"/opt/jex", "-d", "Dr\xc3\xbc" "cker,b", "bad\xff"};
  std::vector<std::wstring> args;
  {
    jex_testing::ScopedEnvironment environment;
    environment.set("LC_ALL", "C.UTF-8");
    args = wideArguments(4, argv);
  }
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], L"/opt/jex");
  EXPECT_EQ(args[2], L"Dr\u00fc" L"cker,b");
  EXPECT_EQ(args[3], L"bad\ufffd");
  EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C");
}

TEST(CommandLine, TheProcessArgumentsAreThoseThatStartedIt) {
  // What main received, before the test runner took its own flags out.
  const std::vector<std::string> given = ::testing::internal::GetArgvs();
  const std::vector<std::wstring> args = processArguments();
  ASSERT_EQ(args.size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) EXPECT_EQ(args[i], std::wstring(given[i].begin(), given[i].end()));
}

}  // namespace
}  // namespace platform
