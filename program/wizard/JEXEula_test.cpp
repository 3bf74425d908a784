// The licence text in the code page of its language, shown as the file has it; a licence that is
// missing, empty or not text in its code page leaves the control empty and the dialog usable.
#include "program/wizard/JEXEula.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Common/testing/LogCapture.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/LicenceCodePage.h"
#include "program/wizard/testing/WizardFixture.h"

namespace wizard {
namespace {

using ui::Window;

class JEXEulaTest : public wizard_testing::WizardFixture {
 protected:
  // Writes a licence file into the package directory and makes it the context's licence.
  void licence(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = packageDir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    context.eulaPath = path.wstring();
  }
  // The licence control's text and whether the dialog left the focus to the framework.
  struct Shown {
    std::wstring text;
    bool focused;
  };
  Shown show() {
    JEXEula eula(context);
    EXPECT_TRUE(eula.create()) << eula.error();
    const Window& window = *eula.window();
    return {textOf(window, control::kLicence), window.focus() != nullptr};
  }
};

TEST_F(JEXEulaTest, TheLanguageTagOfTheFileNamePicksTheCodePage) {
  struct Case {
    const char* name;
    std::string bytes;
    std::wstring text;
  } cases[] = {
      // "表" ends in 0x5C, a backslash in a single-byte code page; the line ends stay CRLF.
      {"EU1-A-JA.txt", "\x8E\x67\x97\x70\x8B\x96\x91\xF8\x8C\x5F\x96\xF1\x8F\x91\r\n\x95\x5C\x8E\xA6\r\n",
       L"使用許諾契約書\r\n表示\r\n"},
      {"EU1-A-pl.txt", "\xA3\xF3" "d\x9F", L"Łódź"},
      {"EU1-A-RU.txt", "\xC4\xE0", L"Да"},
      {"EU1-A-ZH.txt", "\xD6\xD0\xCE\xC4", L"中文"},
      {"EU1-A-ZH_TW.txt", "\xA4\xA4\xA4\xE5", L"中文"},
      {"EU1-A-KO.txt", "\xC7\xD1", L"한"},
      {"EU1-A-PT_BR.txt", "Licen\xE7" "a\n", L"Licença\n"},
      {"EU1-A-XX.txt", "Gr\xF6\xDF" "e", L"Größe"},  // a language the wizard does not know: Western
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    licence(c.name, c.bytes);
    const Shown shown = show();
    EXPECT_EQ(shown.text, c.text);
    EXPECT_TRUE(shown.focused);
  }
}

TEST_F(JEXEulaTest, TheJapaneseLicenceOfTheBuildReadsAsWritten) {
  stageLicence("ja");
  context.eulaPath = (packageDir() / "EU1-A-JA.txt").wstring();
  const std::wstring shown = show().text;
  EXPECT_EQ(shown.substr(0, 17), L"ファームウェア使用許諾契約\r\n\r\n") << shown.size();
  EXPECT_EQ(shown.find(L'\uFFFD'), std::wstring::npos);
}

TEST_F(JEXEulaTest, WithoutALicenceTheControlStaysEmptyAndAgreeingWorks) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool focused;  // an empty path keeps the focus from the framework
  } cases[] = {
      {"no licence", [&] { context.eulaPath.clear(); }, false},
      {"missing file", [&] { context.eulaPath = (packageDir() / "EU1-A-FR.txt").wstring(); }, false},
      {"empty file", [&] { licence("EU1-A-EN.txt", ""); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const Shown shown = show();
    EXPECT_EQ(shown.text, L"");
    EXPECT_EQ(shown.focused, c.focused);
    JEXEula eula(context);
    onWindow(dialog_template::kEula, [](Window& window) { window.click(control::kConfirmButton); });
    EXPECT_EQ(eula.doModal(), ui::kResultOk);
  }
}

TEST_F(JEXEulaTest, ALicenceThatIsNotTextInItsCodePageIsLoggedAndNotShown) {
  LogCapture log;
  licence("EU1-A-JA.txt", "\x8E\x67\x97");  // a double-byte character cut off at the end
  EXPECT_EQ(show().text, L"");
  const std::string expected = "Licence text not shown: " + (packageDir() / "EU1-A-JA.txt").string() +
                               " is not text in code page CP932";
  EXPECT_TRUE(log.contains(expected)) << testing::PrintToString(log.messages());
}

TEST(LicenceCodePageTest, TagsCompareWithoutCaseAndUnknownOnesAreWestern) {
  EXPECT_EQ(licenceCodePage(L"/p/EU1-A-zh_tw.txt"), "CP950");
  EXPECT_EQ(licenceCodePage(L"/p/EU1-A-KO.TXT"), "CP949");
  EXPECT_EQ(licenceCodePage(L"/p/EU1-A-PT.txt"), "CP1252");
  EXPECT_EQ(licenceCodePage(L"/p/EU1.txt"), "CP1252");
  EXPECT_EQ(licenceCodePage(L"/p-JA/licence"), "CP1252");
}

}  // namespace
}  // namespace wizard
