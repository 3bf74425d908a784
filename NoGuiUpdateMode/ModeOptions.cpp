#include "NoGuiUpdateMode/ModeOptions.h"

#include <algorithm>

namespace nogui {

namespace {

// A whole argument of decimal digits within [low, high]; nothing else.
std::optional<int32_t> wholeNumber(const std::wstring& text, int32_t low, int32_t high) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    return std::nullopt;
  }
  const int32_t value = std::stoi(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::wstring quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

std::optional<ModeOptions> readModeOptions(const std::vector<std::wstring>& arguments, std::wstring& error) {
  ModeOptions options;
  for (size_t i = 1; i < arguments.size(); i += 2) {
    const std::wstring& name = arguments[i];
    if (name != L"-p" && name != L"-o" && name != L"-g") continue;
    if (i + 1 >= arguments.size()) {
      error = name + L" needs a value.";
      return std::nullopt;
    }
    const std::wstring& value = arguments[i + 1];
    if (name != L"-o") options.checkLateReturns = true;
    if (name == L"-p") {
      const std::optional<int32_t> parallel = wholeNumber(value, 1, ModeOptions::kMaxParallel);
      if (!parallel) {
        error = L"-p wants the number of devices to update at once, from 1 to " +
                std::to_wstring(ModeOptions::kMaxParallel) + L"; not " + quoted(value) + L".";
        return std::nullopt;
      }
      options.parallel = *parallel;
    } else if (name == L"-o") {
      if (value != L"json") {
        error = L"-o knows only the output json; not " + quoted(value) + L".";
        return std::nullopt;
      }
      options.json = true;
    } else {
      const std::optional<int32_t> grace = wholeNumber(value, 0, ModeOptions::kMaxGraceSeconds);
      if (!grace) {
        error = L"-g wants the grace period in seconds, from 0 to " + std::to_wstring(ModeOptions::kMaxGraceSeconds) +
                L"; not " + quoted(value) + L".";
        return std::nullopt;
      }
      options.graceSeconds = *grace;
    }
  }
  return options;
}

}  // namespace nogui
