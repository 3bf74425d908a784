#pragma once
// A control that the desktop draws itself: a static text, a push button, a progress bar or an
// animation (and any other kind, shown as its text).
#include <FL/Fl_Widget.H>

#include <string>

#include "ui/Control.h"
#include "ui/desktop/ControlView.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class ControlWidget final : public Fl_Widget, public ControlView {
 public:
  ControlWidget(Control& control, FltkFonts& fonts);
  ~ControlWidget() override;

  Fl_Widget& widget() override { return *this; }
  void detach() override;
  void contentChanged() override;
  bool key(int key, int state, const char* text) override;

  void draw() override;
  int handle(int event) override;

 protected:
  const Control* control() const override { return control_; }

 private:
  void drawText(bool embolden);
  void drawButton();
  void drawProgress();
  void drawAnimation();
  void fillBackground(Color fallback);
  void startAnimation();
  void stopAnimation();
  static void animationTick(void* widget);

  Control* control_;
  FltkFonts& fonts_;
  bool pressed_ = false;
  std::wstring clipPath_;  // the clip whose frames are shown
  int frame_ = 0;
  int playsLeft_ = 0;
  bool animating_ = false;
};

}  // namespace ui::desktop
