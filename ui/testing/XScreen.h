#pragma once
// For tests of the desktop backend: the X screen as a test reads it, over its own connection to
// the server named by DISPLAY (Xlib stays in the .cpp: its macros clash with ordinary names).
#include <string>
#include <vector>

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
  struct TopLevel {
    unsigned long window = 0;
    Rect rect;  // on the screen
  };
  // The viewable top-level windows whose UTF-8 title (_NET_WM_NAME) is exactly `title`.
  std::vector<TopLevel> windowsTitled(const std::string& title);
  // What a window manager sends when the user clicks the window's close box.
  void sendClose(unsigned long window);

 private:
  void* display_;
};

}  // namespace ui::testing
