#pragma once
// One control of a dialog on screen: an FLTK widget that draws the framework's state of the
// control (text, enabled, font, list contents, progress, address fields, animation frame) and
// passes the user's mouse and keyboard input to its window by control identifier.
#include <FL/Fl_Widget.H>

#include <string>

#include "ui/Control.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class ControlWidget final : public Fl_Widget {
 public:
  ControlWidget(Control& control, FltkFonts& fonts);
  ~ControlWidget() override;

  // Before the framework's control goes: nothing is read from it afterwards.
  void detach();
  // Geometry and visibility from the control.
  void sync();
  // The control's content changed (an animation opened, played or stopped, an address set).
  void contentChanged();
  // A key while the control has the dialog's focus; true when the control used it.
  bool key(int key, const char* text);

  void draw() override;
  int handle(int event) override;

 private:
  void drawText();
  void drawButton();
  void drawEdit();
  void drawList();
  void drawProgress();
  void drawAddress();
  void drawAnimation();
  void useFont();
  void fillBackground(Color fallback);
  bool hasFocus() const;
  int listRowHeight() const;
  int listHeaderHeight() const;
  int listVisibleRows() const;
  void scrollListTo(int item);
  void startAnimation();
  void stopAnimation();
  static void animationTick(void* widget);

  Control* control_;
  FltkFonts& fonts_;
  bool pressed_ = false;
  int scroll_ = 0;               // first line or item shown
  std::wstring typedAddress_;    // what the user typed into an address entry
  bool typing_ = false;
  std::wstring clipPath_;        // the clip whose frames are shown
  int frame_ = 0;
  int playsLeft_ = 0;
  bool animating_ = false;
};

}  // namespace ui::desktop
