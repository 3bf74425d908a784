#include "Updater/PackageConfig.h"

#include "Common/JEXOptions.h"
#include "Updater/DeviceText.h"

PackageConfig::PackageConfig(JEXOptions& options) { reader_.setINIFileName(options.getConfigIniPath()); }

std::optional<std::wstring> PackageConfig::presentVersion(const std::wstring& key) {
  if (!reader_.keyExists(key)) return std::nullopt;
  std::optional<std::wstring> value = firstValue(key);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::optional<std::wstring> PackageConfig::firstValue(const std::wstring& key) {
  const auto& list = reader_.getKeyValue(key);
  if (list.empty()) return std::nullopt;
  return list.front();
}

std::vector<std::wstring> PackageConfig::values(const std::wstring& key) { return reader_.getKeyValue(key); }

std::optional<bool> PackageConfig::switchValue(const std::wstring& key) {
  const std::optional<std::wstring> value = firstValue(key);
  if (!value) return std::nullopt;
  return upperCased(*value) == L"TRUE";
}

std::optional<int32_t> PackageConfig::number(const std::wstring& key) {
  const std::optional<std::wstring> value = firstValue(key);
  if (!value) return std::nullopt;
  return readNumber(*value);
}

std::vector<std::wstring> PackageConfig::sectionKeys(const std::wstring& section) {
  return reader_.getSectionKeys(section);
}
