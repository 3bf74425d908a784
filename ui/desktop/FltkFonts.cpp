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
    Face face;
    if (metrics_.fontFile(font, file) && !file.family.empty()) {
      // FLTK reads the first character of a name as its style: ' ' regular, B, I, P bold italic.
      const char style = bold ? (font.italic ? 'P' : 'B') : (font.italic ? 'I' : ' ');
      names_.push_back(style + file.family);
      face.face = next_++;
      Fl::set_font(face.face, names_.back().c_str());
      face.embolden = bold && !metrics_.hasHeavierStrokes(font);
    }
    known = faces_.emplace(key, face).first;
  }
  FltkFont out;
  out.face = known->second.face;
  out.embolden = known->second.embolden;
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
