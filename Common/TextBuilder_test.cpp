#include "Common/TextBuilder.h"

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace {

// Switches the process locale for one test; the system itself runs under "C".
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    available_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool available() const { return available_; }

 private:
  std::string previous_;
  bool available_ = false;
};

TEST(TextBuilder, NullInputs) {
  EXPECT_EQ(TextBuilder(static_cast<const wchar_t*>(nullptr)).str(), L"<null>");
  EXPECT_EQ(TextBuilder(static_cast<const char*>(nullptr)).str(), L"<null>");
  TextBuilder text(L"a");
  text.append(static_cast<const wchar_t*>(nullptr)).append(static_cast<const char*>(nullptr));
  EXPECT_EQ(text.str(), L"a");
  const wchar_t* none = nullptr;
  const std::wstring x = L"x";
  EXPECT_EQ(none + x, L"<null>x");
  EXPECT_EQ(none + std::wstring(L"y"), L"<null>y");
  EXPECT_EQ(L"ab" + std::wstring(L"c"), L"abc");
}

TEST(TextBuilder, AppendsChain) {
  std::wstring text = TextBuilder(L"JEXOptions::getDeviceAt: param=")
                          .append(int32_t{-1})
                          .append(".")
                          .append(std::wstring(L" "))
                          .append(TextBuilder("x"))
                          .append(true)
                          .append(false);
  EXPECT_EQ(text, L"JEXOptions::getDeviceAt: param=-1. xtruefalse");
}

TEST(TextBuilder, Numbers) {
  struct Case {
    std::wstring built;
    const wchar_t* expected;
  } cases[] = {
      {TextBuilder().append(int32_t{-1}), L"-1"},
      {TextBuilder().append(int32_t{INT32_MIN}), L"-2147483648"},
      {TextBuilder().append(uint32_t{4294967295u}), L"4294967295"},
      {TextBuilder().append(uint16_t{65535}), L"65535"},
      {TextBuilder().append(int32_t{0}), L"0"},
      {TextBuilder(uint32_t{255}, 16), L"ff"},
      {TextBuilder(int32_t{255}, 16), L"ff"},
      {TextBuilder(int32_t{-255}, 16), L"-ff"},
      {TextBuilder(uint32_t{4294967295u}, 2), L"11111111111111111111111111111111"},
      {TextBuilder(uint32_t{35}, 36), L"z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(TextConversion, CLocaleIsAscii) {
  ScopedLocale locale("C");
  EXPECT_EQ(toNarrow(L"Beginning JEX execution..."), "Beginning JEX execution...");
  EXPECT_EQ(toWide("abc", 3), L"abc");
  // Outside the locale's character set: the whole text is dropped, not a part of it.
  EXPECT_EQ(toNarrow(L"ab\u20ac"), "");
  EXPECT_EQ(toWide("ab\xff", 3), L"");
  EXPECT_EQ(toNarrow(L"", 0), "");
  EXPECT_EQ(toWide(nullptr, 5), L"");
  EXPECT_EQ(toWide("abc", 0), L"");
  // Only `count` characters are converted.
  EXPECT_EQ(toNarrow(L"abcdef", 3), "abc");
  EXPECT_EQ(toWide("abcdef", 2), L"ab");
}

TEST(TextConversion, TextNeedingMoreBytesThanCharactersIsEmpty) {
  ScopedLocale locale("C.UTF-8");
  if (!locale.available()) GTEST_SKIP() << "C.UTF-8 locale missing";
  EXPECT_EQ(toNarrow(L"caf\u00e9"), "");
  EXPECT_EQ(toWide("caf\xc3\xa9", 5), L"caf\u00e9");
  EXPECT_EQ(TextBuilder("caf\xc3\xa9").str(), L"caf\u00e9");
}

TEST(TextConversion, MakeUpper) {
  std::wstring text = L"config.Ini-9";
  makeUpper(text);
  EXPECT_EQ(text, L"CONFIG.INI-9");
}

}  // namespace
