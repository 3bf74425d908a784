#pragma once
// The package's "config.ini" as the updater's operations read it: opened afresh by each
// operation, every key looked up across all sections. Keys the operations need but that have no
// first value come back empty, so each caller can end in an orderly way instead of assuming them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Common/CIniReader.h"

class JEXOptions;

class PackageConfig {
 public:
  explicit PackageConfig(JEXOptions& options);

  // A firmware version key's first value, when the key is present and that value is not empty.
  std::optional<std::wstring> presentVersion(const std::wstring& key);
  // Item 0 of the key's value list.
  std::optional<std::wstring> firstValue(const std::wstring& key);
  // The key's value list, items from every section that has the key, in order.
  std::vector<std::wstring> values(const std::wstring& key);
  // On when the first value, upper-cased, is "TRUE"; none without a first value.
  std::optional<bool> switchValue(const std::wstring& key);
  // The first value read as a decimal number (no leading digits: 0); none without a first value.
  std::optional<int32_t> number(const std::wstring& key);
  // The key names of a section, in file order.
  std::vector<std::wstring> sectionKeys(const std::wstring& section);

 private:
  CIniReader reader_;
};
