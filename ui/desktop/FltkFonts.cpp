#include "ui/desktop/FltkFonts.h"

#include <FL/Fl.H>

#include <cmath>

namespace ui::desktop {

FltkFont FltkFonts::fontFor(const LogicalFont& font) {
  const bool bold = font.weight >= kFontWeightBold;
  const std::wstring key = font.face + (bold ? L"|b" : L"|r") + (font.italic ? L"i" : L"");
  auto known = faces_.find(key);
  if (known == faces_.end()) {
    FontFile file;
    Fl_Font face = FL_HELVETICA;
    if (metrics_.fontFile(font, file) && !file.family.empty()) {
      // FLTK reads the first character of a name as its style: ' ' regular, B, I, P bold italic.
      const char style = bold ? (font.italic ? 'P' : 'B') : (font.italic ? 'I' : ' ');
      names_.push_back(style + file.family);
      face = next_++;
      Fl::set_font(face, names_.back().c_str());
    }
    known = faces_.emplace(key, face).first;
  }
  FltkFont out;
  out.face = known->second;
  if (font.height < 0) {
    out.size = -font.height;
  } else {
    // A cell height: the em that gives that cell in this font.
    LogicalFont em = font;
    em.height = -font.height;
    TextMeasure cell;
    out.size = metrics_.measure(em, L"", cell) && cell.height > 0
                   ? static_cast<Fl_Fontsize>(std::lround(double(font.height) * font.height / cell.height))
                   : font.height;
  }
  return out;
}

}  // namespace ui::desktop
