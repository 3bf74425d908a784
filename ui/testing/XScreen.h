#pragma once
// For tests of the desktop backend: the X screen as a test reads it, over its own connection to
// the server named by DISPLAY (Xlib stays in the .cpp: its macros clash with ordinary names).
#include "ui/Bitmap.h"
#include "ui/Geometry.h"

namespace ui::testing {

class XScreen {
 public:
  XScreen();
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool open() const { return display_ != nullptr; }
  // What the screen shows in a rectangle (empty on failure), once the server has done every
  // request before.
  Bitmap grab(const Rect& rect);
  // The viewable top-level window at exactly this rectangle, or 0.
  unsigned long windowAt(const Rect& rect);
  // What a window manager sends when the user clicks the window's close box.
  void sendClose(unsigned long window);

 private:
  void* display_;
};

}  // namespace ui::testing
