#pragma once
// A dialog's top-level window on screen: an FLTK double-buffered window at the client size of
// the framework's window, the dialog's own background (its erase and paint handlers) under one
// widget per control, the close box as the window-close message, and the dialog keys.
//
// A window shown while another of the dialogs' windows shows opens over it: transient for it and
// modal (the window manager keeps it above its owner, and the owner takes no input while it
// shows). The user's minimising and moving go back to the framework's window.
#include <FL/Fl_Double_Window.H>

#include <vector>

#include "ui/Backend.h"
#include "ui/desktop/ControlView.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

// Where the last window without an owner stood when it went, and whether it was minimised: the
// next step of the wizard shows there.
struct StepPlace {
  bool known = false;
  Rect client;  // on the screen
  bool minimized = false;
};

class DesktopWindow final : public Fl_Double_Window {
 public:
  DesktopWindow(Window& window, FltkFonts& fonts, StepPlace& lastStep);

  // The shown window that a new one opens over: the one shown last that still shows (minimised
  // or not), or null.
  static DesktopWindow* topmost();

  // Before the framework's window goes; the FLTK window is deleted later, outside its events.
  void detach();
  void windowChanged(WindowChange change);
  void controlAdded(Control& control);
  void controlChanged(Control& control, ControlChange change);
  // A key that went to this window; true when the dialog used it.
  bool key(int key, int state, const char* text);
  bool minimized() const;

  void draw() override;
  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  void syncGeometry();
  void syncVisibility();
  void applyVisibility();
  void showOverOwner();
  void rememberStep();
  ControlView* viewFor(const Control& control) const;
  void moveFocus(bool backwards);
  static void closeBox(Fl_Widget* widget, void*);

  Window* window_;
  FltkFonts& fonts_;
  StepPlace& lastStep_;
  std::vector<ControlView*> views_;  // children, in the window's control order
  bool owned_ = false;               // shown over another window
  bool syncing_ = false;             // the framework's geometry is being applied
  bool mapping_ = false;             // the framework's visibility is being applied
};

// The framework's side: made by the backend's attach, destroyed with the framework's window.
class DesktopWindowPeer final : public WindowPeer {
 public:
  DesktopWindowPeer(Window& window, FltkFonts& fonts, StepPlace& lastStep);
  ~DesktopWindowPeer() override;
  void windowChanged(WindowChange change) override { window_->windowChanged(change); }
  void controlAdded(Control& control) override { window_->controlAdded(control); }
  void controlChanged(Control& control, ControlChange change) override { window_->controlChanged(control, change); }

 private:
  DesktopWindow* window_;
};

}  // namespace ui::desktop
