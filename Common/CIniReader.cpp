#include "Common/CIniReader.h"

#include <cstdint>
#include <cstring>

#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/TextBuilder.h"
#include "platform/ProfileFile.h"

namespace {

// Every platform result goes through a buffer of this many characters; longer results are cut.
constexpr uint32_t kBufferSize = 2000;

void logCall(const char* prefix, const std::wstring& parameter) {
  logMessage(logJEXInit, [&] { return toWide(prefix, std::strlen(prefix)) + parameter; });
}

// Calls onName for every non-empty name of a null-separated list of `count` characters.
template <class OnName>
void forEachName(const wchar_t* list, uint32_t count, OnName&& onName) {
  std::wstring name;
  for (uint32_t i = 0; i < count; ++i) {
    if (list[i] != L'\0') {
      name += list[i];
    } else {
      if (!name.empty()) onName(name);
      name.clear();
    }
  }
}

// Calls onSection with every section name of the file, in file order.
template <class OnSection>
void forEachSection(const std::wstring& path, OnSection&& onSection) {
  wchar_t sections[kBufferSize];
  uint32_t count = platform::getProfileSectionNames(sections, kBufferSize, path);
  forEachName(sections, count, onSection);
}

}  // namespace

CIniReader::CIniReader() { RecordTrace trace(logJEXInit, [] { return L"CIniReader::CIniReader: "; }); }

CIniReader::~CIniReader() { RecordTrace trace(logJEXInit, [] { return L"CIniReader::~CIniReader: "; }); }

void CIniReader::setINIFileName(const std::wstring& path) {
  logCall("CIniReader::setINIFileName iniPath=", path);
  iniPath_ = path;
}

bool CIniReader::keyExists(const std::wstring& key) {
  logCall("CIniReader::keyExists key=", key);
  bool exists = false;
  forEachSection(iniPath_, [&](const std::wstring& section) {
    wchar_t value[kBufferSize];
    if (!exists && platform::getProfileString(section, key.c_str(), L"", value, kBufferSize, iniPath_) > 0) {
      exists = true;
    }
  });
  return exists;
}

std::vector<std::wstring>& CIniReader::getKeyValue(const std::wstring& key) {
  logCall("CIniReader::getKeyValue key=", key);
  valueList_.clear();
  forEachSection(iniPath_, [&](const std::wstring& section) {
    wchar_t value[kBufferSize];
    uint32_t length = platform::getProfileString(section, key.c_str(), L"", value, kBufferSize, iniPath_);
    if (length == 0) return;
    // The terminating null ends the last item as a comma does.
    std::wstring item;
    for (uint32_t i = 0; i <= length; ++i) {
      if (value[i] != L',' && value[i] != L'\0') {
        item += value[i];
      } else {
        if (!item.empty()) valueList_.push_back(item);
        item.clear();
      }
    }
  });
  return valueList_;
}

std::vector<std::wstring>& CIniReader::getSectionKeys(const std::wstring& section) {
  logCall("CIniReader::getSectionKeys section=", section);
  keyList_.clear();
  wchar_t keys[kBufferSize];
  uint32_t count = platform::getProfileString(section, nullptr, L"", keys, kBufferSize, iniPath_);
  forEachName(keys, count, [&](const std::wstring& name) { keyList_.push_back(name); });
  return keyList_;
}
