#include "platform/Text.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Text, ToUtf16le) {
  struct Case {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {L"", ""},
      {L"A\u00E9\u20AC", std::string("A\0\xE9\0\xAC\x20", 6)},
      {L"\U0001F600", std::string("\x3D\xD8\x00\xDE", 4)},
      {std::wstring(1, static_cast<wchar_t>(0xD800)), "\xFD\xFF"},
      {std::wstring(1, static_cast<wchar_t>(0x110000)), "\xFD\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf16le(c.text), c.bytes) << c.bytes.size();
}

TEST(Text, FromUtf16leStopsAtTheFirstUnitThatDoesNotDecode) {
  struct Case {
    std::string bytes;
    size_t decoded;
    std::wstring text;
  } cases[] = {
      {"", 0, L""},
      {std::string("A\0\xE9\0\xAC\x20\0\0", 8), 8, std::wstring(L"A\u00E9\u20AC\0", 4)},
      {std::string("\x3D\xD8\x00\xDE", 4), 4, L"\U0001F600"},
      {std::string("A\0\x3D\xD8", 4), 2, L"A"},           // a high surrogate at the end
      {std::string("A\0\x3D\xD8" "B\0", 6), 2, L"A"},     // ... followed by no low one
      {std::string("A\0\x00\xDE", 4), 2, L"A"},           // a low surrogate alone
      {std::string("A\0B", 3), 2, L"A"},                  // an odd last byte
  };
  for (const auto& c : cases) {
    std::wstring out = L">";
    EXPECT_EQ(fromUtf16le(c.bytes, out), c.decoded) << c.bytes.size();
    EXPECT_EQ(out, L">" + c.text) << c.bytes.size();
  }
}

TEST(Text, FromWindows1252) {
  struct Case {
    unsigned char byte;
    wchar_t character;
  } cases[] = {
      {0x00, L'\0'},      {0x41, L'A'},       {0x7F, 0x7F},       {0x80, L'\u20AC'}, {0x81, 0x81},
      {0x85, L'\u2026'},  {0x8D, 0x8D},       {0x8F, 0x8F},       {0x90, 0x90},      {0x91, L'\u2018'},
      {0x9D, 0x9D},       {0x9F, L'\u0178'},  {0xA0, L'\u00A0'},  {0xE8, L'\u00E8'}, {0xFF, L'\u00FF'},
  };
  for (const auto& c : cases) EXPECT_EQ(fromWindows1252(c.byte), c.character) << int{c.byte};
}

}  // namespace
}  // namespace platform
