#pragma once
// For tests of the desktop backend: a window manager (openbox) on the display named by DISPLAY
// while the object lives. Windows are reparented into its frames while it runs and given back to
// the root window when it stops.
#include <sys/types.h>

namespace ui::testing {

class WindowManager {
 public:
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Whether it runs and manages the screen.
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace ui::testing
