#include "Common/Exception.h"

#include <algorithm>

#include "platform/SystemError.h"

Exception::Exception(const std::wstring& message, int32_t code, const std::wstring& file, int32_t line)
    : message_(message), code_(code), file_(file), line_(line) {}

std::wstring Exception::getCodeText() const {
  if (code_ == 0) return std::wstring();
  return std::to_wstring(code_);
}

int32_t Exception::getCode() const { return code_; }

std::wstring Exception::getMessage() const { return message_; }

std::wstring Win32Exception::getCodeText() const {
  if (getCode() == 0) return std::wstring();
  return L"Win32(" + std::to_wstring(getCode()) + getSystemMessage(getCode());
}

std::wstring getSystemMessage(int32_t code) {
  std::optional<std::wstring> text = platform::systemMessage(code);
  if (!text) return L"Error getting message:" + std::to_wstring(platform::lastError());
  std::erase(*text, L'\r');
  std::erase(*text, L'\n');
  return *text;
}
