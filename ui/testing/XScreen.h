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

  // With or without a window manager: the client windows (reparented into frames or not) whose
  // UTF-8 title is exactly `title`, mapped or not.
  std::vector<unsigned long> clientsTitled(const std::string& title);
  // The client area on the screen.
  Rect clientRect(unsigned long window);
  // Shown on the screen (not minimised, not withdrawn).
  bool viewable(unsigned long window);
  unsigned long transientFor(unsigned long window);
  // WM_CLASS: the instance name and the class name.
  std::vector<std::string> windowClass(unsigned long window);
  // The names of the atoms in an ATOM list property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS).
  std::vector<std::string> atomNames(unsigned long window, const std::string& property);
  // The root's _NET_CLIENT_LIST_STACKING, bottom first.
  std::vector<unsigned long> stacking();

 private:
  void* display_;
};

}  // namespace ui::testing
