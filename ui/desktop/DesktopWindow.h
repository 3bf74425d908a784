#pragma once
// A dialog's top-level window on screen: an FLTK double-buffered window at the client size of
// the framework's window, the dialog's own background (its erase and paint handlers) under one
// widget per control, the close box as the window-close message, and the dialog keys.
#include <FL/Fl_Double_Window.H>

#include <vector>

#include "ui/Backend.h"
#include "ui/desktop/ControlWidget.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class DesktopWindow final : public Fl_Double_Window {
 public:
  DesktopWindow(Window& window, FltkFonts& fonts);

  // Before the framework's window goes; the FLTK window is deleted later, outside its events.
  void detach();
  void windowChanged(WindowChange change);
  void controlAdded(Control& control);
  void controlChanged(Control& control, ControlChange change);
  // A key that went to this window; true when the dialog used it.
  bool key(int key, bool shift, const char* text);

  void draw() override;
  int handle(int event) override;

 private:
  void syncGeometry();
  void syncVisibility();
  ControlWidget* widgetFor(const Control& control) const;
  void moveFocus(bool backwards);
  static void closeBox(Fl_Widget* widget, void*);

  Window* window_;
  FltkFonts& fonts_;
  std::vector<ControlWidget*> widgets_;  // children, in the window's control order
};

// The framework's side: made by the backend's attach, destroyed with the framework's window.
class DesktopWindowPeer final : public WindowPeer {
 public:
  DesktopWindowPeer(Window& window, FltkFonts& fonts);
  ~DesktopWindowPeer() override;
  void windowChanged(WindowChange change) override { window_->windowChanged(change); }
  void controlAdded(Control& control) override { window_->controlAdded(control); }
  void controlChanged(Control& control, ControlChange change) override { window_->controlChanged(control, change); }

 private:
  DesktopWindow* window_;
};

}  // namespace ui::desktop
