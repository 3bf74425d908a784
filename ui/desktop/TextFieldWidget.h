#pragma once
// An edit control on screen: FLTK's text display with the control's text, broken at the
// control's width when it has several lines, with its scroll bar (drag, click, wheel), mouse
// selection and copying. The keys that reach it while it has the dialog's focus scroll it (Up,
// Down, Page Up, Page Down, Home, End) or copy (Ctrl+C, Ctrl+Insert) and select everything
// (Ctrl+A). It shows text; the dialogs type into none.
// The framework's headers first: FLTK's text display brings Xlib's macros (None) along.
#include "ui/Control.h"
#include "ui/desktop/ControlView.h"
#include "ui/desktop/FltkFonts.h"

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

namespace ui::desktop {

class TextFieldWidget final : public Fl_Text_Display, public ControlView {
 public:
  TextFieldWidget(Control& control, FltkFonts& fonts);
  ~TextFieldWidget() override;

  Fl_Widget& widget() override { return *this; }
  void detach() override { control_ = nullptr; }
  void contentChanged() override;
  bool key(int key, int state, const char* text) override;

  void draw() override;
  int handle(int event) override;

 protected:
  const Control* control() const override { return control_; }

 private:
  void copySelection();

  Control* control_;
  FltkFonts& fonts_;
  Fl_Text_Buffer text_;
};

}  // namespace ui::desktop
