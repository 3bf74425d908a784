#pragma once
// For tests: the bytes of text files as Windows programs write them, UTF-16 after a byte order
// mark, made from u"" literals so that the compiler, not the code under test, encodes them.
#include <string>
#include <string_view>

namespace jex_testing {

inline std::string utf16leFile(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

inline std::string utf16beFile(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

}  // namespace jex_testing
