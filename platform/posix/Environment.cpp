#include "platform/Environment.h"

#include <cstdlib>

#include "platform/Text.h"

namespace platform {
namespace {

std::optional<std::wstring> rawVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return fromUtf8(value);
}

}  // namespace

std::optional<std::wstring> getEnvironmentVariable(const std::wstring& name) {
  std::string narrow = toUtf8(name);
  const char* set = std::getenv(narrow.c_str());
  if (set != nullptr) return rawVariable(narrow);  // set to "" fails, without fallback
  if (narrow == "TEMP" || narrow == "TMP") {
    if (auto tmpdir = rawVariable("TMPDIR")) return tmpdir;
    return L"/tmp";
  }
  if (narrow == "ALLUSERSPROFILE") return L"/var/tmp";
  return std::nullopt;
}

std::optional<std::wstring> expandEnvironmentStrings(const std::wstring& text) {
  std::wstring out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find(L'%', i);
    if (open == std::wstring::npos) break;
    size_t close = text.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    out.append(text, i, open - i);
    std::wstring name = text.substr(open + 1, close - open - 1);
    std::string narrow = toUtf8(name);
    if (!name.empty() && std::getenv(narrow.c_str()) != nullptr) {
      auto value = getEnvironmentVariable(name);
      if (!value) return std::nullopt;
      out += *value;
      i = close + 1;
    } else if (auto fallback = name.empty() ? std::nullopt : getEnvironmentVariable(name)) {
      out += *fallback;
      i = close + 1;
    } else {
      // Unknown: kept as written; its closing '%' may open the next reference.
      out.append(text, open, close - open);
      i = close;
    }
  }
  out.append(text, i, std::wstring::npos);
  return out;
}

}  // namespace platform
