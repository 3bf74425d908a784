/*
 * Turns a Windows language identifier into a language code, picks a licence file from the package
 * directory by that code, and loads the language library from a matching folder under the common
 * directory. chooseLanguage comes first: its shortCode and then its code are the folder names that
 * loadLanguageLibrary searches. Every directory lookup goes through matchesWildcard, so names
 * match without regard to case, and candidates are tried in sorted order.
 */
#include "program/wizard/LanguageSelection.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <vector>

#include "Common/TextBuilder.h"
#include "lang/LanguageLibraryName.h"
#include "platform/Directory.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "ui/ResourceModule.h"

namespace wizard {

namespace {

constexpr platform::LanguageId kChineseTaiwan = 0x0404;
constexpr platform::LanguageId kPortugueseBrazil = 0x0416;
constexpr platform::LanguageId kPrimaryLanguageMask = 0x00FF;

struct PrimaryLanguage {
  platform::LanguageId primary;
  const wchar_t* code;
};
constexpr PrimaryLanguage kLanguages[] = {
    {0x01, L"ar"}, {0x04, L"zh"}, {0x05, L"cs"}, {0x06, L"da"}, {0x07, L"de"}, {0x08, L"el"},
    {0x09, L"en"}, {0x0A, L"es"}, {0x0B, L"fi"}, {0x0C, L"fr"}, {0x0D, L"he"}, {0x0E, L"hu"},
    {0x10, L"it"}, {0x11, L"ja"}, {0x12, L"ko"}, {0x13, L"nl"}, {0x14, L"no"}, {0x15, L"pl"},
    {0x16, L"pt-PT"}, {0x18, L"ro"}, {0x19, L"ru"}, {0x1D, L"sv"}, {0x1F, L"tr"},
};

std::wstring upper(std::wstring text) {
  makeUpper(text);
  return text;
}

// The entries of `dir` whose names match `pattern`, in alphabetical order.
std::vector<platform::DirectoryEntry> matching(const std::wstring& dir, const std::wstring& pattern) {
  std::vector<platform::DirectoryEntry> entries;
  std::vector<platform::DirectoryEntry> found;
  // A directory that cannot be listed gives an empty result, so callers simply find nothing.
  if (platform::listDirectory(dir, entries) != 0) return found;
  for (platform::DirectoryEntry& entry : entries) {
    if (matchesWildcard(pattern, entry.name)) found.push_back(std::move(entry));
  }
  // Sorting by wide-character code values decides which of several matching files wins.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return found;
}

std::optional<std::wstring> findLicence(const std::wstring& packageDir, const std::wstring& language) {
  for (const platform::DirectoryEntry& entry : matching(packageDir, L"EU*-*-" + language + L".txt")) {
    // Relies on packageDir ending in the separator; directories that match the pattern are
    // skipped.
    if (!entry.isDirectory) return packageDir + entry.name;
  }
  return std::nullopt;
}

std::unique_ptr<ui::ResourceModule> loadFrom(const std::wstring& commonDir, const std::wstring& folder,
                                             std::string& error) {
  for (const platform::DirectoryEntry& entry : matching(commonDir, folder)) {
    if (!entry.isDirectory) continue;
    const std::wstring dir = commonDir + entry.name;
    for (const platform::DirectoryEntry& library : matching(dir, languageLibraryName())) {
      std::string reason;
      if (auto module = ui::ResourceModule::load(platform::joinPath(dir, library.name), reason)) return module;
      // Each failed load adds its reason, separated by "; ", and the search goes on with the next
      // candidate.
      error += (error.empty() ? "" : "; ") + reason;
    }
  }
  if (error.empty()) error = "no language library for \"" + platform::toUtf8(folder) + "\"";
  return nullptr;
}

}  // namespace

bool matchesWildcard(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0;
  size_t n = 0;
  std::optional<size_t> star;
  size_t starName = 0;
  const auto same = [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); };
  // On a mismatch after a star, p returns to just past the latest star and that star takes one
  // more name character. For "EU*-*-EN.txt" against "EU1A-EN.txt", the first star ends up taking
  // "1A". The second star then finds no "-EN.txt" after it, so n reaches the end while p is still
  // short of it, and the result is false.
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || (pattern[p] != L'*' && same(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      starName = n;
    } else if (star) {
      p = *star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

std::wstring languageCodeFor(platform::LanguageId id) {
  // These two whole identifiers are checked before masking, because their primary language alone
  // would give "zh" and "pt-PT".
  if (id == kChineseTaiwan) return L"zh-TW";
  if (id == kPortugueseBrazil) return L"pt-BR";
  // For example, 0x0C07 keeps 0x07 and gives "de"; a primary language missing from the table gives
  // "en".
  const platform::LanguageId primary = id & kPrimaryLanguageMask;
  for (const PrimaryLanguage& language : kLanguages) {
    if (language.primary == primary) return language.code;
  }
  return L"en";
}

LanguageChoice chooseLanguage(const std::wstring& packageDir, platform::LanguageId id) {
  LanguageChoice choice;
  choice.code = languageCodeFor(id);
  // Dashes become underscores to match the file and folder names: "pt-BR" becomes "pt_BR", with
  // shortCode "pt".
  std::replace(choice.code.begin(), choice.code.end(), L'-', L'_');
  choice.shortCode = choice.code.substr(0, 2);
  // The two-letter code is tried before the full one; for a code such as "de", both searches are
  // the same.
  for (const std::wstring& language : {upper(choice.shortCode), upper(choice.code)}) {
    if (std::optional<std::wstring> path = findLicence(packageDir, language)) {
      choice.eulaPath = *path;
      return choice;
    }
  }
  // code keeps the user's code, so loadLanguageLibrary can still fall back to that folder after
  // "en".
  choice.shortCode = L"en";
  choice.eulaPath = findLicence(packageDir, L"EN").value_or(L"");
  return choice;
}

std::unique_ptr<ui::ResourceModule> loadLanguageLibrary(const std::wstring& commonDir, const LanguageChoice& choice,
                                                        std::string& error) {
  error.clear();
  // error is cleared only once, so the reasons from both searches accumulate in it.
  if (auto module = loadFrom(commonDir, choice.shortCode, error)) return module;
  if (auto module = loadFrom(commonDir, choice.code, error)) return module;
  return nullptr;
}

}  // namespace wizard
