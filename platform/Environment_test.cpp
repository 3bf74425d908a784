#include "platform/Environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(Environment, LinuxFallbacksForTempAndAllUsersProfile) {
  jex_testing::ScopedEnvironment env;
  env.set("TEMP", nullptr);
  env.set("TMPDIR", nullptr);
  env.set("ALLUSERSPROFILE", nullptr);
  EXPECT_EQ(getEnvironmentVariable(L"TEMP"), L"/tmp");
  EXPECT_EQ(getEnvironmentVariable(L"ALLUSERSPROFILE"), L"/var/tmp");
  env.set("TMPDIR", "/scratch");
  EXPECT_EQ(getEnvironmentVariable(L"TEMP"), L"/scratch");
  env.set("TEMP", "/t");
  EXPECT_EQ(getEnvironmentVariable(L"TEMP"), L"/t");
}

TEST(Environment, EmptyValueCountsAsUnsetAndFailing) {
  jex_testing::ScopedEnvironment env;
  env.set("TEMP", "");
  env.set("JEX_TEST_EMPTY", "");
  EXPECT_EQ(getEnvironmentVariable(L"TEMP"), std::nullopt);
  EXPECT_EQ(getEnvironmentVariable(L"JEX_TEST_EMPTY"), std::nullopt);
  EXPECT_EQ(expandEnvironmentStrings(L"%TEMP%/x"), std::nullopt);
}

TEST(Environment, ExpansionTable) {
  jex_testing::ScopedEnvironment env;
  env.set("ALLUSERSPROFILE", "/data/all");
  env.set("JEX_TEST_A", "a");
  env.set("JEX_TEST_UNKNOWN", nullptr);
  struct Case { const wchar_t* in; const wchar_t* out; } cases[] = {
      {L"%ALLUSERSPROFILE%/JEXlog.txt", L"/data/all/JEXlog.txt"},
      {L"no variables", L"no variables"},
      {L"%JEX_TEST_UNKNOWN%/x", L"%JEX_TEST_UNKNOWN%/x"},
      {L"%JEX_TEST_UNKNOWN%JEX_TEST_A%", L"%JEX_TEST_UNKNOWNa"},
      {L"100%", L"100%"},
      {L"%%", L"%%"},
      {L"[%JEX_TEST_A%][%JEX_TEST_A%]", L"[a][a]"},
  };
  for (const auto& c : cases) EXPECT_EQ(expandEnvironmentStrings(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace platform
