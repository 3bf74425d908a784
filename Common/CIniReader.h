#pragma once
// Questions about one INI file (in practice the package's "config.ini"): a key is looked up
// in every section, in file order, and its values are split at commas. The file is read
// afresh by every call through the platform's profile-file reading.
#include <string>
#include <vector>

class CIniReader {
 public:
  CIniReader();
  ~CIniReader();
  CIniReader(const CIniReader&) = delete;
  CIniReader& operator=(const CIniReader&) = delete;

  void setINIFileName(const std::wstring& path);

  // True when some section gives the key a non-empty value.
  bool keyExists(const std::wstring& key);

  // The comma-separated items of the key's value in every section that has it, section by
  // section in file order. Items are not trimmed; empty items are dropped. The list is this
  // reader's own and is refilled by the next getKeyValue.
  std::vector<std::wstring>& getKeyValue(const std::wstring& key);

  // The key names of the section in file order; refilled by the next getSectionKeys.
  std::vector<std::wstring>& getSectionKeys(const std::wstring& section);

 private:
  std::wstring iniPath_;
  std::vector<std::wstring> valueList_;
  std::vector<std::wstring> keyList_;
};
