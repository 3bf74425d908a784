#include "platform/UserLanguage.h"

#include <optional>
#include <string>

#include "platform/Environment.h"
#include "platform/Text.h"

namespace platform {
namespace {

struct Entry {
  std::string_view language;
  std::string_view territory;  // empty: the language's default
  LanguageId id;
};

// Each language's default comes first, its regions after it.
constexpr Entry kLanguages[] = {
    {"ar", "", 0x0401}, {"ar", "SA", 0x0401}, {"ar", "EG", 0x0C01}, {"ar", "MA", 0x1801},
    {"ar", "AE", 0x3801},
    {"bg", "", 0x0402},
    {"ca", "", 0x0403},
    {"zh", "", 0x0804}, {"zh", "CN", 0x0804}, {"zh", "TW", 0x0404}, {"zh", "HK", 0x0C04},
    {"zh", "SG", 0x1004}, {"zh", "MO", 0x1404},
    {"cs", "", 0x0405},
    {"da", "", 0x0406},
    {"de", "", 0x0407}, {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07},
    {"de", "LU", 0x1007}, {"de", "LI", 0x1407},
    {"el", "", 0x0408},
    {"en", "", 0x0409}, {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009}, {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09},
    {"en", "IN", 0x4009}, {"en", "SG", 0x4809},
    {"es", "", 0x0C0A}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "CO", 0x240A},
    {"es", "AR", 0x2C0A}, {"es", "CL", 0x340A}, {"es", "US", 0x540A},
    {"fi", "", 0x040B},
    {"fr", "", 0x040C}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C},
    {"fr", "CH", 0x100C}, {"fr", "LU", 0x140C},
    {"he", "", 0x040D},
    {"hu", "", 0x040E},
    {"is", "", 0x040F},
    {"it", "", 0x0410}, {"it", "IT", 0x0410}, {"it", "CH", 0x0810},
    {"ja", "", 0x0411},
    {"ko", "", 0x0412},
    {"nl", "", 0x0413}, {"nl", "NL", 0x0413}, {"nl", "BE", 0x0813},
    {"nb", "", 0x0414}, {"no", "", 0x0414}, {"nn", "", 0x0814},
    {"pl", "", 0x0415},
    {"pt", "", 0x0416}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816},
    {"ro", "", 0x0418},
    {"ru", "", 0x0419},
    {"hr", "", 0x041A},
    {"sk", "", 0x041B},
    {"sv", "", 0x041D}, {"sv", "SE", 0x041D}, {"sv", "FI", 0x081D},
    {"th", "", 0x041E},
    {"tr", "", 0x041F},
    {"id", "", 0x0421},
    {"uk", "", 0x0422},
    {"sl", "", 0x0424},
    {"et", "", 0x0425},
    {"lv", "", 0x0426},
    {"lt", "", 0x0427},
    {"vi", "", 0x042A},
    {"hi", "", 0x0439},
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<std::string> localeVariable(const wchar_t* name) {
  const auto value = getEnvironmentVariable(name);  // unset or empty: nullopt
  if (!value) return std::nullopt;
  return toUtf8(*value);
}

}  // namespace

LanguageId languageIdForLocale(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  const std::size_t separator = locale.find_first_of("_-");
  const std::string language = lower(locale.substr(0, separator));
  const std::string territory =
      separator == std::string_view::npos ? std::string() : upper(locale.substr(separator + 1));

  std::optional<LanguageId> languageDefault;
  for (const Entry& entry : kLanguages) {
    if (entry.language != language) continue;
    if (entry.territory.empty() && !languageDefault) languageDefault = entry.id;
    if (!territory.empty() && entry.territory == territory) return entry.id;
  }
  return languageDefault.value_or(kEnglishUnitedStates);
}

LanguageId userDefaultLanguageId() {
  for (const wchar_t* name : {L"LC_ALL", L"LC_MESSAGES", L"LANG"}) {
    if (const auto locale = localeVariable(name)) return languageIdForLocale(*locale);
  }
  return kEnglishUnitedStates;
}

}  // namespace platform
