#include "platform/Text.h"

#include <iterator>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace platform {
namespace {

struct StepCase {
  std::string bytes;
  size_t at;
  bool valid;
  char32_t codePoint;
  size_t length;
};

void expectStep(const CodePointStep& step, const StepCase& c, size_t row) {
  EXPECT_EQ(step.valid, c.valid) << "row " << row;
  if (c.valid) {
    EXPECT_EQ(step.codePoint, c.codePoint) << "row " << row;
  }
  EXPECT_EQ(step.length, c.length) << "row " << row;
}

TEST(Text, StepUtf8) {
  const StepCase cases[] = {
      {"A", 0, true, U'A', 1},
      {std::string("\0", 1), 0, true, 0, 1},
      {"\xC2\x80", 0, true, 0x80, 2},
      {"\xDF\xBF", 0, true, 0x7FF, 2},
      {"\xE0\xA0\x80", 0, true, 0x800, 3},
      {"\xEF\xBF\xBF", 0, true, 0xFFFF, 3},
      {"\xEF\xBB\xBF" "A", 0, true, 0xFEFF, 3},  // a byte order mark is a code point like any other
      {"\xF0\x90\x80\x80", 0, true, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0, true, 0x10FFFF, 4},
      {"a\xE2\x82\xAC" "b", 1, true, 0x20AC, 3},
      {"\xC0\x80", 0, false, 0, 1},          // overlong forms
      {"\xC1\xBF", 0, false, 0, 1},
      {"\xE0\x9F\xBF", 0, false, 0, 1},
      {"\xF0\x8F\xBF\xBF", 0, false, 0, 1},
      {"\xED\xA0\x80", 0, false, 0, 1},      // surrogates
      {"\xED\xBF\xBF", 0, false, 0, 1},
      {"\xF4\x90\x80\x80", 0, false, 0, 1},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, false, 0, 1},
      {"\xF8\x88\x80\x80\x80", 0, false, 0, 1},
      {"\xFF", 0, false, 0, 1},
      {"\x80", 0, false, 0, 1},              // a continuation byte alone
      {"\xE2\x82", 0, false, 0, 1},          // cut short by the end
      {"a\xF0\x90\x80", 1, false, 0, 1},
      {"\xE2\x41\x42", 0, false, 0, 1},      // a continuation byte missing
      {"\xF0\x90\x80\x41", 0, false, 0, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) expectStep(stepUtf8(cases[i].bytes, cases[i].at), cases[i], i);
}

TEST(Text, StepUtf16InBothByteOrders) {
  // The units as little-endian bytes; each row is also read with every unit's bytes swapped.
  const StepCase cases[] = {
      {std::string("A\0", 2), 0, true, U'A', 2},
      {std::string("\0\0", 2), 0, true, 0, 2},
      {"\xAC\x20", 0, true, 0x20AC, 2},
      {"\xFF\xFE", 0, true, 0xFEFF, 2},  // a byte order mark is a code point like any other
      {"\xFF\xD7", 0, true, 0xD7FF, 2},
      {std::string("\x00\xE0", 2), 0, true, 0xE000, 2},
      {std::string("\x3D\xD8\x00\xDE", 4), 0, true, 0x1F600, 4},
      {std::string("\x00\xD8\x00\xDC", 4), 0, true, 0x10000, 4},
      {"\xFF\xDB\xFF\xDF", 0, true, 0x10FFFF, 4},
      {std::string("A\0\x3D\xD8\x00\xDE", 6), 2, true, 0x1F600, 4},
      {std::string("\x00\xDE", 2), 0, false, 0, 2},        // a low surrogate alone
      {"\x3D\xD8", 0, false, 0, 2},                         // a high surrogate at the end
      {std::string("\x3D\xD8" "B\0", 4), 0, false, 0, 2},  // ... followed by no low one
      {"\x3D\xD8\x3D\xD8", 0, false, 0, 2},
      {std::string("\x3D\xD8\x00", 3), 0, false, 0, 2},
      {"A", 0, false, 0, 1},                                // a single byte at the end
      {std::string("A\0B", 3), 2, false, 0, 1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const StepCase& c = cases[i];
    expectStep(stepUtf16(c.bytes, c.at, ByteOrder::LittleEndian), c, i);
    std::string swapped = c.bytes;
    for (size_t k = c.at % 2; k + 1 < swapped.size(); k += 2) std::swap(swapped[k], swapped[k + 1]);
    expectStep(stepUtf16(swapped, c.at, ByteOrder::BigEndian), c, i);
  }
}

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
