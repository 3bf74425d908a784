#pragma once
// Hexadecimal digits, as the texts that carry numbers and bytes in hex write them (.reg data,
// device commands). Only the ASCII digits and letters count, in either case and whatever the
// locale: no full-width or other script's digits.

namespace platform {

// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character. A char, a wchar_t
// or a char32_t; a char above 0x7F is never a digit, whether char is signed or not.
constexpr int hexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

}  // namespace platform
