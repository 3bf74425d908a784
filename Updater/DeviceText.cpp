#include "Updater/DeviceText.h"

#include <algorithm>
#include <climits>
#include <cwchar>

std::wstring upperCased(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return text;
}

int32_t readNumber(const std::wstring& text) {
  const long value = std::wcstol(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

std::wstring hexText(const ReplyBytes& bytes) {
  static const wchar_t digits[] = L"0123456789ABCDEF";
  std::wstring text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

std::wstring textUpToZero(const ReplyBytes& bytes) {
  std::wstring text;
  for (uint8_t byte : bytes) {
    if (byte == 0) break;
    text.push_back(static_cast<wchar_t>(byte));
  }
  return text;
}
