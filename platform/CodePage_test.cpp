#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

TEST(CodePage, DecodesEachLanguagesCodePage) {
  struct Case {
    const char* codePage;
    std::string bytes;
    std::optional<std::wstring> text;
  } cases[] = {
      {"CP1252", "Gr\xF6\xDF" "e \x80\r\nEnde", L"Größe €\r\nEnde"},
      {"CP1250", "\xA3\xF3" "d\x9F", L"Łódź"},
      {"CP1251", "\xC4\xE0", L"Да"},
      // 0x5C is the second byte of a double-byte character here, not a backslash.
      {"CP932", "\x93\xFA\x96\x7B\x95\x5C\r\n", L"日本表\r\n"},
      {"CP936", "\xD6\xD0\xCE\xC4", L"中文"},
      {"CP950", "\xA4\xA4\xA4\xE5", L"中文"},
      {"CP949", "\xC7\xD1", L"한"},
      {"CP1252", "", L""},
      {"CP932", "\x93", std::nullopt},          // a double-byte character cut off at the end
      {"CP932", "\x93\xFA\xFF\x41", std::nullopt},  // a byte the code page does not have
      {"CP0000", "text", std::nullopt},         // no such code page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeCodePage(c.bytes, c.codePage), c.text) << c.codePage << " " << c.bytes;
  }
}

}  // namespace
}  // namespace platform
