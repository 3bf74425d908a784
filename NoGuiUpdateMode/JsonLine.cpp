#include "NoGuiUpdateMode/JsonLine.h"

#include <cstdio>
#include <cwchar>

#include "platform/Text.h"

namespace nogui {

std::string jsonString(const std::wstring& value) {
  std::wstring out = L"\"";
  for (const wchar_t c : value) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        // Every control character, C1 included, stays out of the line as an escape.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          wchar_t escaped[8];
          std::swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return platform::toUtf8(out + L"\"");
}

JsonLine& JsonLine::raw(const char* name, const std::string& value) {
  if (!fields_.empty()) fields_ += ",";
  fields_ += jsonString(platform::fromUtf8(name)) + ":" + value;
  return *this;
}

JsonLine& JsonLine::text(const char* name, const std::wstring& value) { return raw(name, jsonString(value)); }

JsonLine& JsonLine::text(const char* name, const std::optional<std::wstring>& value) {
  return raw(name, value ? jsonString(*value) : "null");
}

JsonLine& JsonLine::number(const char* name, int64_t value) { return raw(name, std::to_string(value)); }

JsonLine& JsonLine::seconds(const char* name, uint32_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%u.%03u", milliseconds / 1000, milliseconds % 1000);
  return raw(name, text);
}

JsonLine& JsonLine::flag(const char* name, bool value) { return raw(name, value ? "true" : "false"); }

JsonLine& JsonLine::object(const char* name, const JsonLine& value) { return raw(name, value.str()); }

}  // namespace nogui
