// Where the desktop breaks a control's text into lines, with every character ten pixels wide.
#include "ui/desktop/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui::desktop {
namespace {

int tenPerCharacter(const std::string& text) {
  int characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  return characters * 10;
}

struct WrapCase {
  const char* what;
  std::wstring text;
  int width;
  std::vector<std::string> lines;
};

TEST(TextLines, BreaksWhereTheLanguageAllows) {
  const WrapCase cases[] = {
      {"at a space", L"one two three", 80, {"one two", "three"}},
      {"at line feeds, blank lines kept", L"a\r\n\r\nb", 80, {"a", "", "b"}},
      {"a word wider than the control is cut", L"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"Japanese between any two characters", L"\u30d7\u30ea\u30f3\u30bf\u30fc\u3092\u66f4\u65b0", 50,
       {"\u30d7\u30ea\u30f3\u30bf\u30fc", "\u3092\u66f4\u65b0"}},
      {"no line starts with a closing mark", L"\u66f4\u65b0\u3057\u307e\u3059\u3002", 50,
       {"\u66f4\u65b0\u3057\u307e", "\u3059\u3002"}},
      // 컴퓨터나 설정에서: never inside a word.
      {"Korean at its spaces", L"\ucef4\ud4e8\ud130\ub098 \uc124\uc815\uc5d0\uc11c", 60,
       {"\ucef4\ud4e8\ud130\ub098", "\uc124\uc815\uc5d0\uc11c"}},
      {"a Korean word wider than the control is cut", L"\ucef4\ud4e8\ud130\ub098", 30,
       {"\ucef4\ud4e8\ud130", "\ub098"}},
  };
  for (const WrapCase& c : cases) {
    EXPECT_EQ(wrapText(c.text, c.width, tenPerCharacter), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace ui::desktop
