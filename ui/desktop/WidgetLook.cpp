#include "ui/desktop/WidgetLook.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "ui/Window.h"

namespace ui::desktop {

namespace {

void drawFieldFrame(int x, int y, int w, int h, Fl_Color) {
  setColor(kBorder);
  fl_rect(x, y, w, h);
}

void drawFieldBox(int x, int y, int w, int h, Fl_Color inside) {
  fl_color(inside);
  fl_rectf(x + 1, y + 1, w - 2, h - 2);
  drawFieldFrame(x, y, w, h, inside);
}

}  // namespace

void setColor(Color color) { fl_color(color.red, color.green, color.blue); }

Fl_Color flColor(Color color) { return fl_rgb_color(color.red, color.green, color.blue); }

void registerFieldBoxes() {
  Fl::set_boxtype(kFieldBox, drawFieldBox, 1, 1, 2, 2);
  Fl::set_boxtype(kFieldFrame, drawFieldFrame, 1, 1, 2, 2);
}

FltkFont useControlFont(const Control& control, FltkFonts& fonts) {
  LogicalFont font;
  if (control.font()) {
    font = *control.font();
  } else if (control.owner().font()) {
    font = *control.owner().font();
  } else {
    font.height = -11;
    font.face = L"Tahoma";
  }
  const FltkFont f = fonts.fontFor(font);
  fl_font(f.face, f.size);
  return f;
}

Color controlBackground(const Control& control, Color fallback) {
  return control.owner().controlBackground(control).value_or(fallback);
}

bool hasDialogFocus(const Control& control) { return control.owner().focus() == &control; }

void drawFocusRect(int x, int y, int w, int h) {
  setColor(kText);
  fl_line_style(FL_DOT);
  fl_rect(x, y, w, h);
  fl_line_style(0);
}

void drawLine(const std::string& line, int x, int top, bool embolden) {
  const int baseline = top + fl_height() - fl_descent();
  fl_draw(line.c_str(), x, baseline);
  if (embolden) fl_draw(line.c_str(), x + 1, baseline);
}

}  // namespace ui::desktop
