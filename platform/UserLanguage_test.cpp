#include "platform/UserLanguage.h"

#include <gtest/gtest.h>

#include "testing/ScopedEnvironment.h"

namespace platform {
namespace {

TEST(UserLanguage, LocaleNamesMapToLanguageIdentifiers) {
  struct Case {
    const char* locale;
    LanguageId id;
  } cases[] = {
      {"de_DE.UTF-8", 0x0407}, {"pt_BR.UTF-8", 0x0416}, {"pt_PT.UTF-8", 0x0816},
      {"zh_TW.UTF-8", 0x0404}, {"zh_CN.UTF-8", 0x0804}, {"ja_JP.UTF-8", 0x0411},
      {"ko_KR.UTF-8", 0x0412}, {"fr_FR.UTF-8", 0x040C}, {"es_ES.UTF-8", 0x0C0A},
      {"it_IT.UTF-8", 0x0410}, {"nl_NL.UTF-8", 0x0413}, {"pl_PL.UTF-8", 0x0415},
      {"ru_RU.UTF-8", 0x0419}, {"en_US.UTF-8", 0x0409}, {"en_GB.UTF-8", 0x0809},
      {"fr_CA", 0x0C0C},       {"de_AT@euro", 0x0C07},   {"sv_FI.ISO-8859-1", 0x081D},
      // Without a territory, or with one the table lacks: the language's default.
      {"de", 0x0407},          {"pt", 0x0416},           {"zh", 0x0804},
      {"es", 0x0C0A},          {"de_BE.UTF-8", 0x0407},  {"tr_CY.UTF-8", 0x041F},
      // Case and a hyphen as the separator are taken as they come.
      {"PT_br", 0x0416},       {"zh-TW", 0x0404},
      // English where nothing else is known.
      {"C", 0x0409},           {"C.UTF-8", 0x0409},      {"POSIX", 0x0409},
      {"eo", 0x0409},          {"", 0x0409},             {"_DE", 0x0409},
  };
  for (const auto& c : cases) EXPECT_EQ(languageIdForLocale(c.locale), c.id) << "'" << c.locale << "'";
}

TEST(UserLanguage, LcAllThenLcMessagesThenLang) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    LanguageId id;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", 0x0407},
      {nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", 0x040C},
      {nullptr, nullptr, "ja_JP.UTF-8", 0x0411},
      {"", "", "ko_KR.UTF-8", 0x0412},  // empty counts as unset
      {"C", nullptr, "ja_JP.UTF-8", 0x0409},
      {nullptr, nullptr, nullptr, 0x0409},
  };
  for (const auto& c : cases) {
    jex_testing::ScopedEnvironment env;
    env.set("LC_ALL", c.lcAll);
    env.set("LC_MESSAGES", c.lcMessages);
    env.set("LANG", c.lang);
    EXPECT_EQ(userDefaultLanguageId(), c.id) << (c.lcAll ? c.lcAll : "-") << " / "
                                              << (c.lcMessages ? c.lcMessages : "-") << " / "
                                              << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace platform
