#include "Common/TextBuilder.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <utility>
#include <vector>

namespace {

const wchar_t kNull[] = L"<null>";

// Digits of `magnitude` in `radix`; the scratch buffer holds 32 binary digits and the end.
std::wstring digits(uint32_t magnitude, int radix) {
  if (radix < 2 || radix > 36) return std::wstring();
  wchar_t buffer[33];
  wchar_t* end = buffer + 33;
  wchar_t* p = end;
  do {
    uint32_t digit = magnitude % static_cast<uint32_t>(radix);
    *--p = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + (digit - 10));
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude != 0);
  return std::wstring(p, end);
}

std::wstring signedText(int32_t value, int radix) {
  if (value >= 0) return digits(static_cast<uint32_t>(value), radix);
  std::wstring text = digits(0u - static_cast<uint32_t>(value), radix);
  return text.empty() ? text : L"-" + text;
}

}  // namespace

TextBuilder::TextBuilder(const wchar_t* text) : text_(text ? text : kNull) {}

TextBuilder::TextBuilder(const char* text)
    : text_(text ? toWide(text, std::strlen(text)) : std::wstring(kNull)) {}

TextBuilder::TextBuilder(int32_t value, int radix) : text_(signedText(value, radix)) {}

TextBuilder::TextBuilder(uint32_t value, int radix) : text_(digits(value, radix)) {}

TextBuilder::TextBuilder(const std::wstring& text) : text_(text) {}

TextBuilder& TextBuilder::append(const wchar_t* text) {
  if (text) text_ += text;
  return *this;
}

TextBuilder& TextBuilder::append(const char* text) {
  if (text) text_ += toWide(text, std::strlen(text));
  return *this;
}

TextBuilder& TextBuilder::append(const std::wstring& text) {
  text_ += text;
  return *this;
}

TextBuilder& TextBuilder::append(const TextBuilder& other) {
  text_ += other.text_;
  return *this;
}

TextBuilder& TextBuilder::append(bool value) {
  text_ += value ? L"true" : L"false";
  return *this;
}

TextBuilder& TextBuilder::append(uint16_t value) {
  text_ += digits(value, 10);
  return *this;
}

TextBuilder& TextBuilder::append(int32_t value) {
  text_ += signedText(value, 10);
  return *this;
}

TextBuilder& TextBuilder::append(uint32_t value) {
  text_ += digits(value, 10);
  return *this;
}

std::wstring operator+(const wchar_t* left, const std::wstring& right) {
  std::wstring text(left ? left : kNull);
  text += right;
  return text;
}

std::wstring operator+(const wchar_t* left, std::wstring&& right) {
  right.insert(0, left ? left : kNull);
  return std::move(right);
}

std::string toNarrow(const wchar_t* text, size_t count) {
  if (text == nullptr || count == 0) return std::string();
  // The conversion reads up to a terminator, so give it exactly `count` characters.
  std::wstring source(text, count);
  size_t needed = std::wcstombs(nullptr, source.c_str(), 0);
  if (needed == static_cast<size_t>(-1) || needed > count) return std::string();
  std::vector<char> buffer(count + 1, '\0');
  size_t written = std::wcstombs(buffer.data(), source.c_str(), count + 1);
  if (written == static_cast<size_t>(-1)) return std::string();
  return std::string(buffer.data(), written);
}

std::string toNarrow(const std::wstring& text) { return toNarrow(text.c_str(), text.size()); }

std::wstring toWide(const char* text, size_t count) {
  if (text == nullptr || count == 0) return std::wstring();
  std::string source(text, count);
  size_t needed = std::mbstowcs(nullptr, source.c_str(), 0);
  if (needed == static_cast<size_t>(-1) || needed > count) return std::wstring();
  std::vector<wchar_t> buffer(count + 1, L'\0');
  size_t written = std::mbstowcs(buffer.data(), source.c_str(), count + 1);
  if (written == static_cast<size_t>(-1)) return std::wstring();
  return std::wstring(buffer.data(), written);
}

void makeUpper(std::wstring& text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
