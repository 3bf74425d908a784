#include "ui/FontFiles.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <cwctype>
#include <mutex>

#include "platform/Text.h"

namespace ui {

namespace {

constexpr const char* kWineFontDirectory = "/usr/share/wine/fonts";

struct FaceAlias {
  const wchar_t* face;  // lower case
  const char* family;
};
constexpr FaceAlias kFaceAliases[] = {
    {L"ms shell dlg", "Tahoma"},          {L"ms shell dlg 2", "Tahoma"},
    {L"ms sans serif", "Tahoma"},         {L"ms ui gothic", "Noto Sans CJK JP"},
    {L"ms gothic", "Noto Sans CJK JP"},   {L"ms pgothic", "Noto Sans CJK JP"},
    {L"meiryo", "Noto Sans CJK JP"},      {L"meiryo ui", "Noto Sans CJK JP"},
    {L"simsun", "Noto Sans CJK SC"},      {L"nsimsun", "Noto Sans CJK SC"},
    {L"microsoft yahei", "Noto Sans CJK SC"}, {L"pmingliu", "Noto Sans CJK TC"},
    {L"mingliu", "Noto Sans CJK TC"},     {L"microsoft jhenghei", "Noto Sans CJK TC"},
    {L"gulim", "Noto Sans CJK KR"},       {L"dotum", "Noto Sans CJK KR"},
    {L"malgun gothic", "Noto Sans CJK KR"},
};

void addOwnDirectories(FcConfig* config) {
  struct stat info {};
  if (config != nullptr && ::stat(kWineFontDirectory, &info) == 0 && S_ISDIR(info.st_mode)) {
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(kWineFontDirectory));
  }
}

FcConfig* configuration() {
  static std::once_flag once;
  static FcConfig* config = nullptr;
  std::call_once(once, [] {
    config = FcInitLoadConfigAndFonts();
    addOwnDirectories(config);
  });
  return config;
}

}  // namespace

std::string fontFamilyFor(const std::wstring& face) {
  std::wstring lower;
  for (wchar_t c : face) lower.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
  for (const FaceAlias& alias : kFaceAliases) {
    if (lower == alias.face) return alias.family;
  }
  return platform::toUtf8(face);
}

bool findFontFile(const LogicalFont& font, FontFile& out) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  FcConfig* config = configuration();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternCreate();
  const std::string family = fontFamilyFor(font.face);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(font.weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  int index = 0;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (found) {
    out.path = reinterpret_cast<const char*>(file);
    out.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    out.family = FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch
                     ? reinterpret_cast<const char*>(matchedFamily)
                     : std::string();
  }
  FcPatternDestroy(match);
  return found;
}

void shareFontDirectories() {
  if (FcInit()) addOwnDirectories(FcConfigGetCurrent());
}

}  // namespace ui
