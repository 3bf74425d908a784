#pragma once
// What the widgets of a dialog's controls share: the desktop's colours, the one-pixel frame of
// the text, list and address fields (a box type, so that FLTK's own widgets draw it too), the
// font the framework gives a control, its background, and the dotted rectangle of the focus.
#include <FL/Enumerations.H>

#include <string>

#include "ui/Control.h"
#include "ui/Geometry.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

constexpr Color kFace{240, 240, 240};
constexpr Color kText{0, 0, 0};
constexpr Color kDisabledText{160, 160, 160};
constexpr Color kBorder{122, 122, 122};
constexpr Color kButtonFace{225, 225, 225};
constexpr Color kSelection{0, 120, 215};
constexpr Color kInactiveSelection{217, 217, 217};
constexpr int kTextMargin = 3;

void setColor(Color color);
Fl_Color flColor(Color color);
// The frame of an input field: a line of kBorder, the widget's colour inside; and the line alone,
// for widgets that draw their box over their children. Registered with FLTK once, by the backend.
constexpr Fl_Boxtype kFieldBox = FL_FREE_BOXTYPE;
constexpr Fl_Boxtype kFieldFrame = static_cast<Fl_Boxtype>(FL_FREE_BOXTYPE + 1);
void registerFieldBoxes();

// Makes the control's font current (its own, else its window's, else 8-point Tahoma).
FltkFont useControlFont(const Control& control, FltkFonts& fonts);
// The background the dialog asks for behind the control, else the fallback.
Color controlBackground(const Control& control, Color fallback);
bool hasDialogFocus(const Control& control);

// A dotted rectangle just inside the box.
void drawFocusRect(int x, int y, int w, int h);
// One line at the top of a box, with the font's ascent below its top; twice, one pixel apart,
// for an emboldened font.
void drawLine(const std::string& line, int x, int top, bool embolden = false);

}  // namespace ui::desktop
