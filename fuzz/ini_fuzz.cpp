// Feeds arbitrary bytes to the INI reading as a file's contents: lists the sections, the keys
// of each and their values, through the readers' 2000-character buffers and through small
// ones, and checks the shape of every result. Buffers are allocated at their exact size, so
// a write past one is caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileFile.h"

namespace {

constexpr uint32_t kReaderBufferSize = 2000;
// Enough names to reach every part of a small input without making one input slow.
constexpr size_t kMaxNamesVisited = 8;
// No value can hold a line break, so a lookup that answers this found nothing.
constexpr wchar_t kNotFound[] = L"\n";

void require(bool condition) {
  if (!condition) std::abort();
}

// A name list: null-separated, double-null ended, the count before the final null, and when
// the list was cut (count size-2) only whole names before the count.
std::vector<std::wstring> checkedNames(const std::vector<wchar_t>& buffer, uint32_t count) {
  std::vector<std::wstring> names;
  if (buffer.empty()) {
    require(count == 0);
    return names;
  }
  require(count < buffer.size());
  require(buffer[count] == L'\0');
  bool cut = count > 0 && buffer[count - 1] != L'\0';
  if (cut) require(count == buffer.size() - 2 && buffer[count + 1] == L'\0');
  std::wstring name;
  for (uint32_t i = 0; i < count; ++i) {
    if (buffer[i] != L'\0') {
      name += buffer[i];
    } else {
      require(!name.empty());
      names.push_back(name);
      name.clear();
    }
  }
  return names;
}

std::wstring checkedValue(const std::vector<wchar_t>& buffer, uint32_t count) {
  if (buffer.empty()) {
    require(count == 0);
    return std::wstring();
  }
  require(count < buffer.size());
  require(buffer[count] == L'\0');
  std::wstring value(buffer.data(), count);
  require(value.find(L'\0') == std::wstring::npos);
  return value;
}

std::vector<std::wstring> sectionNames(std::string_view bytes, uint32_t size) {
  std::vector<wchar_t> buffer(size);
  return checkedNames(buffer, platform::getProfileSectionNamesFromBytes(bytes, buffer.data(), size));
}

std::vector<std::wstring> keyNames(std::string_view bytes, const std::wstring& section, uint32_t size) {
  std::vector<wchar_t> buffer(size);
  return checkedNames(buffer, platform::getProfileStringFromBytes(bytes, section, nullptr, L"", buffer.data(), size));
}

std::wstring value(std::string_view bytes, const std::wstring& section, const wchar_t* key, uint32_t size) {
  std::vector<wchar_t> buffer(size);
  return checkedValue(buffer, platform::getProfileStringFromBytes(bytes, section, key, kNotFound, buffer.data(), size));
}

// A list cut to a smaller buffer holds a leading part of the full list.
void requirePrefix(const std::vector<std::wstring>& part, const std::vector<std::wstring>& whole) {
  require(part.size() <= whole.size());
  for (size_t i = 0; i < part.size(); ++i) require(part[i] == whole[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte also picks the small buffer, so every cut size gets its turn.
  uint32_t small = size > 0 ? data[0] % 24 : 0;

  std::vector<std::wstring> sections = sectionNames(bytes, kReaderBufferSize);
  requirePrefix(sectionNames(bytes, small), sections);
  if (sections.size() > kMaxNamesVisited) sections.resize(kMaxNamesVisited);
  for (const std::wstring& section : sections) {
    std::vector<std::wstring> keys = keyNames(bytes, section, kReaderBufferSize);
    requirePrefix(keyNames(bytes, section, small), keys);
    if (keys.size() > kMaxNamesVisited) keys.resize(kMaxNamesVisited);
    for (const std::wstring& key : keys) {
      std::wstring full = value(bytes, section, key.c_str(), kReaderBufferSize);
      require(full != kNotFound);  // a listed key is found
      std::wstring cut = value(bytes, section, key.c_str(), small);
      require(full.compare(0, cut.size(), cut) == 0);
    }
  }
  // Names the input may or may not hold, including the empty section.
  value(bytes, L"", L"k", small);
  value(bytes, L"UpdateSequence", L"01Files", kReaderBufferSize);
  keyNames(bytes, L"", small);
  return 0;
}
