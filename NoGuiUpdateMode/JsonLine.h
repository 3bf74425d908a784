#pragma once
// One JSON object on one line, built field by field in the order given. Texts are escaped as
// JSON requires (quotes, backslashes, every control character), so a line never breaks, and
// written as UTF-8.
#include <cstdint>
#include <optional>
#include <string>

namespace nogui {

class JsonLine {
 public:
  JsonLine& text(const char* name, const std::wstring& value);
  // null when there is no value.
  JsonLine& text(const char* name, const std::optional<std::wstring>& value);
  JsonLine& number(const char* name, int64_t value);
  JsonLine& seconds(const char* name, uint32_t milliseconds);
  JsonLine& flag(const char* name, bool value);
  // A field whose value is an object written by another JsonLine.
  JsonLine& object(const char* name, const JsonLine& value);

  // The object, without a line end.
  std::string str() const { return "{" + fields_ + "}"; }

 private:
  JsonLine& raw(const char* name, const std::string& value);

  std::string fields_;
};

// `value` as a JSON string, quotes included.
std::string jsonString(const std::wstring& value);

}  // namespace nogui
