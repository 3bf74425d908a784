#pragma once
// The FLTK fonts that draw a dialog's logical fonts: the family that fontconfig matched for the
// face (the same file the layout was measured with), bold or not, italic or not, at the font's
// character height in pixels. A bold font whose file has regular outlines is drawn emboldened.
#include <FL/Enumerations.H>

#include <deque>
#include <map>
#include <string>

#include "ui/FreeTypeFontMetrics.h"

namespace ui::desktop {

struct FltkFont {
  Fl_Font face = FL_HELVETICA;
  Fl_Fontsize size = 11;
  bool embolden = false;  // draw each text twice, one pixel apart
};

class FltkFonts {
 public:
  explicit FltkFonts(FreeTypeFontMetrics& metrics) : metrics_(metrics) {}
  FltkFont fontFor(const LogicalFont& font);

 private:
  FreeTypeFontMetrics& metrics_;
  struct Face {
    Fl_Font face = FL_HELVETICA;
    bool embolden = false;
  };
  std::map<std::wstring, Face> faces_;     // by face, weight and slant
  std::deque<std::string> names_;          // FLTK keeps the name pointers
  Fl_Font next_ = FL_FREE_FONT;
};

}  // namespace ui::desktop
