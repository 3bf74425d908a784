#pragma once
// The user's default language, as a Windows language identifier: the primary language in the
// low 10 bits and the sub-language (the region) above them, 0x0407 German (Germany), 0x0416
// Portuguese (Brazil), 0x0404 Chinese (Taiwan).
//
// On Linux it comes from the POSIX locale: the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty, read as language[_territory][.codeset][@modifier]. A known language with
// its territory gives that region's identifier; a language without a territory, or with one
// the table lacks, gives the language's usual default (es: Spain 0x0C0A, pt: Brazil 0x0416,
// zh: Simplified Chinese, China 0x0804). "C", "POSIX", an unknown language, or no locale at all
// mean English (United States), 0x0409.
#include <cstdint>
#include <string_view>

namespace platform {

using LanguageId = std::uint16_t;

inline constexpr LanguageId kEnglishUnitedStates = 0x0409;

LanguageId userDefaultLanguageId();

// The identifier for one locale name, by the rules above.
LanguageId languageIdForLocale(std::string_view locale);

}  // namespace platform
