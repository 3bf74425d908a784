#include "Updater/VersionComparison.h"

#include <chrono>
#include <optional>

#include "Updater/DeviceText.h"

namespace {

struct FieldPositions {
  size_t month;
  size_t day;
  size_t year;
  size_t tieBreak;
  size_t tieBreakLength;
};

// Per component: AIO, operator panel, flash scan.
constexpr FieldPositions kFields[] = {{0, 2, 4, 7, 2}, {3, 5, 7, 10, 4}, {4, 6, 8, 11, 2}};

int32_t twoDigitField(const std::wstring& part, size_t position) { return readNumber(part.substr(position, 2)); }

// The release day, with out-of-range months and days rolled over as the C library's local-time
// normalisation does (month 13 is January of the next year, day 0 the last day of the month before).
std::optional<std::chrono::sys_days> releaseDay(const std::wstring& part, const FieldPositions& fields) {
  if (part.size() < fields.year + 2) return std::nullopt;
  const int64_t month = twoDigitField(part, fields.month);
  const int64_t day = twoDigitField(part, fields.day);
  const int64_t year = 2000 + twoDigitField(part, fields.year);
  const int64_t monthIndex = year * 12 + (month - 1);
  const int64_t wholeYear = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
  const int64_t monthOfYear = monthIndex - wholeYear * 12 + 1;
  const std::chrono::year_month_day first{std::chrono::year{static_cast<int>(wholeYear)},
                                          std::chrono::month{static_cast<unsigned>(monthOfYear)},
                                          std::chrono::day{1}};
  return std::chrono::sys_days{first} + std::chrono::days{day - 1};
}

std::optional<std::wstring> tieBreak(const std::wstring& part, const FieldPositions& fields) {
  if (part.size() < fields.tieBreak) return std::nullopt;
  return part.substr(fields.tieBreak, fields.tieBreakLength);
}

enum class ComponentOrder { PackageNewer, NotNewer, TooShort };

ComponentOrder compareComponent(const std::wstring& packagePart, const std::wstring& devicePart,
                                const FieldPositions& fields) {
  const auto packageDay = releaseDay(packagePart, fields);
  const auto deviceDay = releaseDay(devicePart, fields);
  if (!packageDay || !deviceDay) return ComponentOrder::TooShort;
  if (*packageDay > *deviceDay) return ComponentOrder::PackageNewer;
  if (*packageDay < *deviceDay) return ComponentOrder::NotNewer;
  const auto packageTieBreak = tieBreak(packagePart, fields);
  const auto deviceTieBreak = tieBreak(devicePart, fields);
  if (!packageTieBreak || !deviceTieBreak) return ComponentOrder::TooShort;
  return packageTieBreak->compare(*deviceTieBreak) > 0 ? ComponentOrder::PackageNewer : ComponentOrder::NotNewer;
}

}  // namespace

std::wstring packagePanelVersion(std::wstring value) {
  if (value.rfind(L'.') != 2) return value;
  if (value.size() > 9) value[9] = L'.';
  if (value.size() > 12) value.erase(12, 1);
  return value;
}

std::vector<std::wstring> normalizedParts(const std::wstring& version) {
  std::wstring text = version;
  const size_t underscore = text.find(L'_');
  text.erase(0, underscore == std::wstring::npos ? 1 : underscore + 2);
  for (wchar_t& c : text) {
    if (c == L'.') c = L'_';
  }
  std::vector<std::wstring> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = text.find(L'|', start);
    parts.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
    if (bar == std::wstring::npos) break;
    start = bar + 1;
  }
  return parts;
}

VersionOutcome compareVersions(const std::wstring& packageVersion, const std::wstring& deviceVersion) {
  if (deviceVersion.empty()) return VersionOutcome::DeviceBlank;
  const std::vector<std::wstring> package = normalizedParts(packageVersion);
  const std::vector<std::wstring> device = normalizedParts(deviceVersion);
  if (package.size() != device.size()) return VersionOutcome::PartCountsDiffer;
  if (package.empty()) return VersionOutcome::TooShort;
  if (package[0] == device[0]) return VersionOutcome::Equal;
  for (size_t c = 0; c < 3 && c < package.size(); ++c) {
    switch (compareComponent(package[c], device[c], kFields[c])) {
      case ComponentOrder::PackageNewer:
        return VersionOutcome::PackageNewer;
      case ComponentOrder::TooShort:
        return VersionOutcome::TooShort;
      case ComponentOrder::NotNewer:
        break;
    }
  }
  return VersionOutcome::DeviceNewer;
}

bool isPackageNewer(VersionOutcome outcome) {
  return outcome != VersionOutcome::Equal && outcome != VersionOutcome::DeviceNewer;
}
