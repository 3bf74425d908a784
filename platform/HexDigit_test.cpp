#include "platform/HexDigit.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(HexDigit, OnlyAsciiDigitsAndLettersInEitherCase) {
  struct Case {
    char32_t c;
    int value;
  } cases[] = {
      {U'0', 0},   {U'9', 9},   {U'a', 10},  {U'f', 15},     {U'A', 10},     {U'F', 15},
      {U'/', -1},  {U':', -1},  {U'@', -1},  {U'G', -1},     {U'`', -1},     {U'g', -1},
      {U' ', -1},  {U'\0', -1}, {U'x', -1},  {0xFF10, -1},   {0xFF21, -1},   {0x0660, -1},  // full-width, Arabic-Indic
  };
  for (const auto& c : cases) EXPECT_EQ(hexDigitValue(c.c), c.value) << static_cast<uint32_t>(c.c);
}

TEST(HexDigit, NarrowAndWideCharacters) {
  EXPECT_EQ(hexDigitValue('b'), 11);
  EXPECT_EQ(hexDigitValue(L'E'), 14);
  EXPECT_EQ(hexDigitValue('\xB0'), -1);  // negative where char is signed
  EXPECT_EQ(hexDigitValue(L'\xFF16'), -1);
}

}  // namespace
}  // namespace platform
