#include "ui/FreeTypeFontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace ui {

namespace {

FT_Library asLibrary(void* library) { return static_cast<FT_Library>(library); }

// A bold stem is at least this much wider than the regular one (commonly 1.3 to 1.6 times).
constexpr double kHeavierStem = 1.15;

int roundedScale(long fontUnits, int pixelsPerEm, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(fontUnits) * pixelsPerEm / unitsPerEm));
}

std::wstring fileKey(const LogicalFont& font) {
  return font.face + L'|' + std::to_wstring(font.weight) + (font.italic ? L"|i" : L"|r");
}

}  // namespace

struct FreeTypeFontMetrics::Face {
  FT_Face face = nullptr;
  long ascent = 0;   // font units
  long descent = 0;  // font units, positive
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

FreeTypeFontMetrics::FreeTypeFontMetrics() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) == 0) library_ = library;
}

FreeTypeFontMetrics::~FreeTypeFontMetrics() {
  faces_.clear();
  if (library_ != nullptr) FT_Done_FreeType(asLibrary(library_));
}

bool FreeTypeFontMetrics::fontFile(const LogicalFont& font, FontFile& out) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::wstring key = fileKey(font);
  auto known = files_.find(key);
  if (known == files_.end()) {
    FontFile file;
    if (!findFontFile(font, file)) return false;
    known = files_.emplace(key, file).first;
  }
  out = known->second;
  return true;
}

FreeTypeFontMetrics::Face* FreeTypeFontMetrics::faceFor(const LogicalFont& font) {
  FontFile file;
  if (library_ == nullptr || !fontFile(font, file)) return nullptr;
  std::lock_guard<std::mutex> guard(lock_);
  const std::string key = file.path + '#' + std::to_string(file.index);
  auto known = faces_.find(key);
  if (known != faces_.end()) return known->second.get();
  auto face = std::make_unique<Face>();
  if (FT_New_Face(asLibrary(library_), file.path.c_str(), file.index, &face->face) != 0 ||
      face->face->units_per_EM == 0) {
    return nullptr;
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
  if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face->ascent = os2->usWinAscent;
    face->descent = os2->usWinDescent;
  } else {
    face->ascent = face->face->ascender;
    face->descent = -face->face->descender;
  }
  return faces_.emplace(key, std::move(face)).first->second.get();
}

bool FreeTypeFontMetrics::measure(const LogicalFont& font, std::wstring_view text, TextMeasure& out) {
  if (font.height == 0) return false;
  Face* face = faceFor(font);
  if (face == nullptr) return false;
  std::lock_guard<std::mutex> guard(lock_);
  const int unitsPerEm = face->face->units_per_EM;
  // A positive height asks for the cell (ascent + descent), a negative one for the em.
  const int pixelsPerEm =
      font.height < 0 ? -font.height
                      : static_cast<int>(std::lround(static_cast<double>(font.height) * unitsPerEm /
                                                     (face->ascent + face->descent)));
  if (pixelsPerEm <= 0 || FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelsPerEm)) != 0) return false;
  out.height = roundedScale(face->ascent, pixelsPerEm, unitsPerEm) + roundedScale(face->descent, pixelsPerEm, unitsPerEm);
  int width = 0;
  for (wchar_t c : text) {
    if (FT_Load_Char(face->face, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) != 0) continue;
    width += static_cast<int>((face->face->glyph->advance.x + 32) >> 6);
  }
  out.width = width;
  return true;
}

double FreeTypeFontMetrics::stemShare(const LogicalFont& font) {
  Face* face = faceFor(font);
  if (face == nullptr) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (FT_Load_Char(face->face, 'l', FT_LOAD_NO_SCALE) != 0) return 0;
  return static_cast<double>(face->face->glyph->metrics.width) / face->face->units_per_EM;
}

bool FreeTypeFontMetrics::hasHeavierStrokes(const LogicalFont& font) {
  LogicalFont regular = font;
  regular.weight = kFontWeightNormal;
  const double stem = stemShare(font);
  const double regularStem = stemShare(regular);
  return stem == 0 || regularStem == 0 || stem >= regularStem * kHeavierStem;
}

}  // namespace ui
