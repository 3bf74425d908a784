#include "ui/desktop/DesktopBackend.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdlib>

#include "ui/FontFiles.h"
#include "ui/Window.h"
#include "ui/desktop/DesktopWindow.h"
#include "ui/desktop/WidgetLook.h"
#include "ui/Styles.h"

namespace ui::desktop {

namespace {

// Without a timer the loop still comes round now and then; wake() ends the wait at once.
constexpr double kLongestWaitSeconds = 60.0;

// The window rectangle whose client area has this centre.
Rect centredOn(const Window& window, int centreX, int centreY) {
  const Rect& r = window.windowRect();
  const FrameInsets& frame = window.frame();
  const int clientWidth = r.width() - frame.left - frame.right;
  const int clientHeight = r.height() - frame.top - frame.bottom;
  const int left = centreX - clientWidth / 2 - frame.left;
  const int top = centreY - clientHeight / 2 - frame.top;
  return Rect{left, top, left + r.width(), top + r.height()};
}

}  // namespace

std::unique_ptr<DesktopBackend> DesktopBackend::open(platform::Clock& clock, std::string& error) {
  const char* name = std::getenv("DISPLAY");
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = name == nullptr || *name == '\0' ? "no display (DISPLAY is not set)"
                                             : std::string("the display \"") + name + "\" cannot be opened";
    return nullptr;
  }
  fl_open_display(display);
  return std::unique_ptr<DesktopBackend>(new DesktopBackend(clock));
}

DesktopBackend::DesktopBackend(platform::Clock& clock) : clock_(clock), fonts_(metrics_) {
  // Other threads wake the loop through Fl::awake, which needs FLTK's lock taken once here.
  Fl::lock();
  shareFontDirectories();
  registerFieldBoxes();
  // WM_CLASS: the program's name, not the toolkit's.
  Fl_Window::default_xclass(program_invocation_short_name);
  Fl::add_handler(dialogKeys);
}

DesktopBackend::~DesktopBackend() {
  Fl::remove_handler(dialogKeys);
  Fl::unlock();
}

int DesktopBackend::dialogKeys(int event) {
  // Keys reach the dialog whose window they were typed into, whichever widget FLTK thinks has
  // the focus; every dialog key is taken, so FLTK's own Escape never closes a window.
  if (event != FL_SHORTCUT || fl_xevent == nullptr) return 0;
  auto* target = dynamic_cast<DesktopWindow*>(fl_find(fl_xevent->xany.window));
  if (target == nullptr) return 0;
  // A window under a modal one takes no keys.
  if (Fl::modal() != nullptr && Fl::modal() != target) return 1;
  return target->key(Fl::event_key(), Fl::event_state(), Fl::event_text()) ? 1 : 0;
}

std::unique_ptr<WindowPeer> DesktopBackend::attach(Window& window) {
  if (const DesktopWindow* owner = DesktopWindow::topmost()) {
    window.move(centredOn(window, owner->x() + owner->w() / 2, owner->y() + owner->h() / 2));
    if (owner->minimized()) window.setMinimized(true);
  } else if (lastStep_.known) {
    const Rect& place = lastStep_.client;
    window.move(centredOn(window, (place.left + place.right) / 2, (place.top + place.bottom) / 2));
    if (lastStep_.minimized) window.setMinimized(true);
  } else if (window.style() & kDialogCentre) {
    window.move(centredOn(window, Fl::w() / 2, Fl::h() / 2));
  }
  return std::make_unique<DesktopWindowPeer>(window, fonts_, lastStep_);
}

void DesktopBackend::waitForEvents(std::optional<uint32_t> deadlineTick) {
  double seconds = kLongestWaitSeconds;
  if (deadlineTick) {
    const int32_t remaining = static_cast<int32_t>(*deadlineTick - clock_.tickCount());
    seconds = remaining > 0 ? remaining / 1000.0 : 0.0;
  }
  Fl::wait(seconds);
}

void DesktopBackend::wake() { Fl::awake(); }

}  // namespace ui::desktop
