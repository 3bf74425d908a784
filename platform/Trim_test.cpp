#include "platform/Trim.h"

#include <string_view>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Trim, TakesOnlyTheCallersBlanksAndOnlyAtTheEnds) {
  struct Case {
    std::wstring_view text;
    std::wstring_view blanks;
    std::wstring_view front;
    std::wstring_view back;
    std::wstring_view both;
  } cases[] = {
      {L"", L" \t", L"", L"", L""},
      {L" \t ", L" \t", L"", L"", L""},
      {L"a b", L" \t", L"a b", L"a b", L"a b"},
      {L" \ta b\t ", L" \t", L"a b\t ", L" \ta b", L"a b"},
      {L"\x1A key \v", L" \t\v\f\x1A", L"key \v", L"\x1A key", L"key"},
      {L"\r\nkey\r\n", L" \t", L"\r\nkey\r\n", L"\r\nkey\r\n", L"\r\nkey\r\n"},
      {L"\r\nkey\r\n", L" \t\r\n", L"key\r\n", L"\r\nkey", L"key"},
      {L"\x00A0key", L" ", L"\x00A0key", L"\x00A0key", L"\x00A0key"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimFront(c.text, c.blanks), c.front) << c.text.size();
    EXPECT_EQ(trimBack(c.text, c.blanks), c.back) << c.text.size();
    EXPECT_EQ(trim(c.text, c.blanks), c.both) << c.text.size();
  }
}

TEST(Trim, NarrowTextsAlike) {
  EXPECT_EQ(trim(" \tkey = value\r", " \t\r"), "key = value");
  EXPECT_EQ(trimFront("\t\r", " \t"), "\r");
  EXPECT_EQ(trimBack("\t\r", " \t\r"), "");
}

}  // namespace
}  // namespace platform
