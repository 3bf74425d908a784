/*
 * Maps a licence file's path to the iconv name of the code page its 8-bit text is in. The language
 * tag is cut from the end of the file name, upper-cased and looked up in a fixed table. A tag the
 * table lacks falls back to the Western page. For example, "EU1-A-ja.txt" gives the name
 * "EU1-A-ja", then the tag "ja", then "JA", then "CP932".
 */
#include "program/wizard/LicenceCodePage.h"

#include <map>

#include "Common/TextBuilder.h"
#include "platform/Path.h"

namespace wizard {
namespace {

constexpr const char* kWestern = "CP1252";

// Built once, on first use, as a function-local static; every later lookup shares the same table.
const std::map<std::wstring, const char*>& codePages() {
  static const std::map<std::wstring, const char*> pages = {
      {L"EN", kWestern}, {L"DE", kWestern},  {L"FR", kWestern},  {L"ES", kWestern},
      {L"IT", kWestern}, {L"NL", kWestern},  {L"PT", kWestern},  {L"PT_BR", kWestern},
      {L"PL", "CP1250"}, {L"RU", "CP1251"},  {L"JA", "CP932"},   {L"ZH", "CP936"},
      {L"ZH_TW", "CP950"}, {L"KO", "CP949"},
  };
  return pages;
}

// The part after the last "-" of the file name without its extension.
std::wstring languageTag(const std::wstring& path) {
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
  // the name.
  std::wstring name = path.substr(path.find_last_of(platform::kPathSeparator) + 1);
  if (const size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  // The same wrap applies here: a name without "-" is the tag as a whole, so "EULA.txt" gives
  // "EULA", which the table lacks, and the result is Western.
  std::wstring tag = name.substr(name.find_last_of(L'-') + 1);
  makeUpper(tag);
  return tag;
}

}  // namespace

std::string licenceCodePage(const std::wstring& path) {
  const auto found = codePages().find(languageTag(path));
  return found != codePages().end() ? found->second : kWestern;
}

}  // namespace wizard
