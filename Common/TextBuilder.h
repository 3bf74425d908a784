#pragma once
// Composition of the system's wide texts (log lines, trace names, a few file names) from
// literals, wide and narrow strings, flags and numbers, and the wide/narrow conversions.
// Nothing here fails: a null input becomes "<null>" or nothing, and a text that cannot be
// converted becomes empty.
#include <cstddef>
#include <cstdint>
#include <string>

class TextBuilder {
 public:
  TextBuilder() = default;
  // A null pointer gives "<null>".
  TextBuilder(const wchar_t* text);
  TextBuilder(const char* text);
  // The number in `radix` (2 to 36, lowercase digits, no prefix); a negative signed value is
  // written "-" and its magnitude.
  TextBuilder(int32_t value, int radix);
  TextBuilder(uint32_t value, int radix);
  TextBuilder(const std::wstring& text);

  // Null pointers append nothing.
  TextBuilder& append(const wchar_t* text);
  TextBuilder& append(const char* text);
  TextBuilder& append(const std::wstring& text);
  TextBuilder& append(const TextBuilder& other);
  TextBuilder& append(bool value);  // "true" / "false"
  TextBuilder& append(uint16_t value);
  TextBuilder& append(int32_t value);
  TextBuilder& append(uint32_t value);

  std::wstring str() const { return text_; }
  operator std::wstring() const { return text_; }

 private:
  std::wstring text_;
};

// A wide C string (null gives "<null>") followed by a wide string. Being non-templates, these
// are preferred over the standard library's forms, which do not accept a null pointer.
std::wstring operator+(const wchar_t* left, const std::wstring& right);
std::wstring operator+(const wchar_t* left, std::wstring&& right);

// Wide to narrow under the current locale, into a buffer of count + 1 bytes: empty when a
// character cannot be represented or the text needs more bytes than it has characters.
std::string toNarrow(const wchar_t* text, size_t count);
std::string toNarrow(const std::wstring& text);

// Narrow to wide under the current locale, into a buffer of count + 1 wide characters:
// empty on failure, for a null pointer and for a count of 0.
std::wstring toWide(const char* text, size_t count);

// Upper-cases every code unit in place, for comparisons.
void makeUpper(std::wstring& text);
