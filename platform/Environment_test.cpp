#include "platform/Environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace platform {
namespace {

// Sets or unsets variables for one test and restores them after.
class EnvGuard {
 public:
  void set(const char* name, const char* value) {
    remember(name);
    if (value) setenv(name, value, 1); else unsetenv(name);
  }
  ~EnvGuard() {
    for (auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1); else unsetenv(name.c_str());
    }
  }

 private:
  void remember(const char* name) {
    const char* v = getenv(name);
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Environment, LinuxFallbacksForTempAndAllUsersProfile) {
  EnvGuard env;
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
  EnvGuard env;
  env.set("TEMP", "");
  env.set("JEX_TEST_EMPTY", "");
  EXPECT_EQ(getEnvironmentVariable(L"TEMP"), std::nullopt);
  EXPECT_EQ(getEnvironmentVariable(L"JEX_TEST_EMPTY"), std::nullopt);
  EXPECT_EQ(expandEnvironmentStrings(L"%TEMP%/x"), std::nullopt);
}

TEST(Environment, ExpansionTable) {
  EnvGuard env;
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
