#pragma once
// The FLTK fonts that draw a dialog's logical fonts: the family that fontconfig matched for the
// face (the same file the layout was measured with), bold or not, italic or not, at the font's
// character height in pixels.
#include <FL/Enumerations.H>

#include <deque>
#include <map>
#include <string>

#include "ui/FreeTypeFontMetrics.h"

namespace ui::desktop {

struct FltkFont {
  Fl_Font face = FL_HELVETICA;
  Fl_Fontsize size = 11;
};

class FltkFonts {
 public:
  explicit FltkFonts(FreeTypeFontMetrics& metrics) : metrics_(metrics) {}
  FltkFont fontFor(const LogicalFont& font);

 private:
  FreeTypeFontMetrics& metrics_;
  std::map<std::wstring, Fl_Font> faces_;  // by face, weight and slant
  std::deque<std::string> names_;          // FLTK keeps the name pointers
  Fl_Font next_ = FL_FREE_FONT;
};

}  // namespace ui::desktop
