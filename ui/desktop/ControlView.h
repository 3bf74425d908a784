#pragma once
// A control of a dialog on screen, as its window drives it: an FLTK widget of the control's kind
// that shows the framework's state of the control and passes the user's mouse and keyboard input
// to its window by control identifier. The widget is a child of the dialog's FLTK window, which
// deletes it.
#include <FL/Fl_Widget.H>

#include "ui/Control.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class ControlView {
 public:
  virtual ~ControlView() = default;

  virtual Fl_Widget& widget() = 0;
  // Before the framework's control goes: nothing is read from it afterwards.
  virtual void detach() = 0;
  // The control's content changed (list items, an address set, an animation played).
  virtual void contentChanged() = 0;
  // A key while the control has the dialog's focus (state: FLTK's modifier bits); true when the
  // control used it.
  virtual bool key(int key, int state, const char* text) = 0;
  // Geometry and visibility from the control.
  void sync();

 protected:
  virtual const Control* control() const = 0;
};

// The widget for the control's kind, added to FLTK's current group.
ControlView* makeControlView(Control& control, FltkFonts& fonts);

}  // namespace ui::desktop
