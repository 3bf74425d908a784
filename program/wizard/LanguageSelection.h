#pragma once
// The wizard's language: the user's language picks a licence text from those the package
// carries, and the licence found decides which language library the dialogs come from (a user
// language the package has no licence for gets the English licence and English dialogs). Names
// in the package and common directories are compared without regard to case. The directories
// end in the separator, as the options record gives them.
#include <memory>
#include <string>

#include "platform/UserLanguage.h"

namespace ui {
class ResourceModule;
}

namespace wizard {

// The language code for a Windows language identifier ("de", "pt-BR", "zh-TW", ...); "en" for a
// language the wizard does not know.
std::wstring languageCodeFor(platform::LanguageId id);

struct LanguageChoice {
  std::wstring code;       // languageCodeFor with "-" made "_": "pt_BR"
  std::wstring shortCode;  // its first two letters, or "en" when only the English licence was left
  std::wstring eulaPath;   // the licence text's full path; empty when the package has none
};

// Searches the package directory for "EU*-*-<SHORT>.txt", then "EU*-*-<CODE>.txt", then
// "EU*-*-EN.txt"; the first name in alphabetical order wins.
LanguageChoice chooseLanguage(const std::wstring& packageDir, platform::LanguageId id);

// The language library "<common>/<short>/lang.so", else "<common>/<code>/lang.so". Null when
// neither loads; error then says why for each.
std::unique_ptr<ui::ResourceModule> loadLanguageLibrary(const std::wstring& commonDir, const LanguageChoice& choice,
                                                        std::string& error);

// True when `name` matches `pattern`, where "*" stands for any run of characters and "?" for
// one, letters compared without regard to case.
bool matchesWildcard(std::wstring_view pattern, std::wstring_view name);

}  // namespace wizard
