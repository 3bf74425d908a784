// The wizard's language: the licence files the package carries decide the licence and the
// language library, with the fallbacks of the search; names are compared without regard to case.
#include "lang/testing/LanguageContract.h"
#include "program/wizard/LanguageSelection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program/wizard/testing/WizardFixture.h"
#include "ui/ResourceModule.h"

namespace wizard {
namespace {

namespace fs = std::filesystem;

// Used only to tell which library was loaded, since this text differs between languages.
constexpr uint32_t kWelcomeText = 1009;  // differs between languages

// The two whole identifiers get their own codes. Other regional variants follow the primary
// language, and an identifier whose primary language the table lacks, or zero, gives "en".
TEST(LanguageCode, FollowsThePrimaryLanguageAndTwoWholeIdentifiers) {
  const std::vector<std::pair<platform::LanguageId, std::wstring>> cases = {
      {0x0409, L"en"}, {0x0809, L"en"},    {0x0407, L"de"}, {0x0C07, L"de"}, {0x0404, L"zh-TW"},
      {0x0804, L"zh"}, {0x0C04, L"zh"},    {0x0416, L"pt-BR"}, {0x0816, L"pt-PT"}, {0x0411, L"ja"},
      {0x0412, L"ko"}, {0x0419, L"ru"},    {0x041F, L"tr"}, {0x0402, L"en"}, {0x0000, L"en"}};
  for (const auto& [id, code] : cases) EXPECT_EQ(languageCodeFor(id), code) << std::hex << id;
}

TEST(Wildcard, MatchesAsTheFileSearchDoes) {
  EXPECT_TRUE(matchesWildcard(L"EU*-*-PT_BR.txt", L"EU1-A-PT_BR.txt"));
  EXPECT_TRUE(matchesWildcard(L"EU*-*-PT_BR.txt", L"eu12-long-name-pt_br.TXT"));
  EXPECT_FALSE(matchesWildcard(L"EU*-*-PT.txt", L"EU1-A-PT_BR.txt"));
  // After "EU1A" the name has only one more dash, so the pattern's two dashes cannot both be
  // matched.
  EXPECT_FALSE(matchesWildcard(L"EU*-*-EN.txt", L"EU1A-EN.txt"));
  EXPECT_TRUE(matchesWildcard(L"l?ng.so", L"LANG.so"));
  // The pattern has no trailing star, so the extra ".1" is left unmatched.
  EXPECT_FALSE(matchesWildcard(L"lang.so", L"lang.so.1"));
}

class LanguageSelectionTest : public wizard_testing::WizardFixture {
 protected:
  // Removes any English library folder and English licence, so each test sees only what it stages
  // itself.
  LanguageSelectionTest() {
    fs::remove_all(commonDir() / "en");
    fs::remove(packageDir() / "EU1-A-EN.txt");
  }
  // The welcome text of the library that the choice loads, or "none".
  std::wstring loadedWelcome(const LanguageChoice& choice) {
    std::string error;
    std::unique_ptr<ui::ResourceModule> module = loadLanguageLibrary(options.getCommonPath(), choice, error);
    // "none" tells a failed load apart from any loaded library's text.
    return module ? module->loadString(kWelcomeText) : L"none";
  }
  std::wstring welcomeOf(const std::string& code) {
    std::string error;
    // The expected text comes straight from the built library for a code, and "?" on failure can
    // never equal "none".
    auto module = ui::ResourceModule::load(lang_testing::languageLibrary(JEX_LANG_DIR, code).wstring(), error);
    return module ? module->loadString(kWelcomeText) : L"?";
  }
  std::wstring licence(const std::string& name) { return (packageDir() / name).wstring(); }
};

TEST_F(LanguageSelectionTest, BrazilianUserWithOnlyTheRegionalLicenceGetsTheRegionalLibrary) {
  stageLicence("pt_BR");
  stageLanguage("pt_BR");
  stageLanguage("en");
  // 0x0416 gives pt_BR. No "PT" licence exists, so the "PT_BR" search finds one, shortCode stays
  // "pt", and the library comes from the Brazilian folder.
  const LanguageChoice choice = chooseLanguage(options.getPackagePath(), 0x0416);
  EXPECT_EQ(choice.eulaPath, licence("EU1-A-PT_BR.txt"));
  EXPECT_EQ(choice.shortCode, L"pt");
  EXPECT_EQ(loadedWelcome(choice), welcomeOf("pt_BR"));
}

TEST_F(LanguageSelectionTest, PortugalUserWithoutALicenceGetsEnglishEvenWithItsOwnLibrary) {
  stageLicence("en");
  stageLicence("pt_BR");
  stageLanguage("en");
  stageLanguage("pt_BR", "pt_PT");
  // 0x0816 gives pt_PT. Neither a "PT" nor a "PT_PT" licence exists, so the English licence wins
  // and the "en" folder is tried before the staged Portuguese library.
  const LanguageChoice choice = chooseLanguage(options.getPackagePath(), 0x0816);
  EXPECT_EQ(choice.eulaPath, licence("EU1-A-EN.txt"));
  EXPECT_EQ(loadedWelcome(choice), welcomeOf("en"));
}

TEST_F(LanguageSelectionTest, NoLicenceAndNoEnglishLibraryFallsBackToTheFullCode) {
  stageLanguage("de");
  // With no licence at all, eulaPath stays empty and shortCode is "en". Since the English folder
  // was removed, the library is found through the full code "de".
  const LanguageChoice choice = chooseLanguage(options.getPackagePath(), 0x0407);
  EXPECT_EQ(choice.eulaPath, L"");
  EXPECT_EQ(choice.shortCode, L"en");
  EXPECT_EQ(loadedWelcome(choice), welcomeOf("de"));
}

TEST_F(LanguageSelectionTest, TwoLetterMatchWinsOverTheRegionalOne) {
  stageLicence("zh");
  stageLicence("zh_TW");
  stageLanguage("zh");
  stageLanguage("zh_TW");
  // 0x0404 gives zh_TW, but "ZH" is searched before "ZH_TW", so both the licence and the library
  // come from zh.
  const LanguageChoice choice = chooseLanguage(options.getPackagePath(), 0x0404);
  EXPECT_EQ(choice.eulaPath, licence("EU1-A-ZH.txt"));
  EXPECT_EQ(loadedWelcome(choice), welcomeOf("zh"));
}

TEST_F(LanguageSelectionTest, NamesAreComparedWithoutRegardToCase) {
  fs::copy_file(fs::path(JEX_LICENCE_DIR) / "de" / "EU1-A-DE.txt", packageDir() / "eu3-x-de.TXT");
  stageLanguage("de", "DE");
  // The lowercase licence name still matches "EU*-*-DE.txt", and the library folder is found
  // despite the case of its staged name.
  const LanguageChoice choice = chooseLanguage(options.getPackagePath(), 0x0407);
  EXPECT_EQ(choice.eulaPath, licence("eu3-x-de.TXT"));
  EXPECT_EQ(loadedWelcome(choice), welcomeOf("de"));
}

TEST_F(LanguageSelectionTest, NoLibraryAtAllSaysWhy) {
  stageLicence("en");
  std::string error;
  // Only the English licence exists and no library is staged, so both folder searches fail and the
  // error names "en".
  EXPECT_EQ(loadLanguageLibrary(options.getCommonPath(), chooseLanguage(options.getPackagePath(), 0x0409), error), nullptr);
  EXPECT_NE(error.find("\"en\""), std::string::npos) << error;
}

}  // namespace
}  // namespace wizard
