#pragma once
// Small text rules shared by the device algorithms: how the package's texts are upper-cased and
// read as numbers, and how reply bytes become text.
#include <cstdint>
#include <string>
#include <vector>

using ReplyBytes = std::vector<uint8_t>;

// Letters a to z become A to Z; nothing else changes (the C locale's rule, whatever the locale).
std::wstring upperCased(std::wstring text);

// A decimal integer as the C library's wide-text-to-integer reading takes it: optional leading
// blanks and sign, then digits up to the first other character; no digits gives 0. Values
// beyond 32 bits are clamped.
int32_t readNumber(const std::wstring& text);

// Each byte as two uppercase hexadecimal digits, in order.
std::wstring hexText(const ReplyBytes& bytes);

// The bytes up to the first zero byte (or all of them), each as the character of the same code.
std::wstring textUpToZero(const ReplyBytes& bytes);
