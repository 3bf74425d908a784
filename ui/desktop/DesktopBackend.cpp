#include "ui/desktop/DesktopBackend.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

#include "ui/FontFiles.h"
#include "ui/Window.h"
#include "ui/desktop/DesktopWindow.h"

namespace ui::desktop {

namespace {

constexpr uint32_t kDialogCentre = 0x0800;  // DS_CENTER
// Without a timer the loop still comes round now and then; wake() ends the wait at once.
constexpr double kLongestWaitSeconds = 60.0;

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
  return target->key(Fl::event_key(), Fl::event_state(FL_SHIFT) != 0, Fl::event_text()) ? 1 : 0;
}

std::unique_ptr<WindowPeer> DesktopBackend::attach(Window& window) {
  if (window.style() & kDialogCentre) {
    const Rect& r = window.windowRect();
    const int left = (Fl::w() - r.width()) / 2;
    const int top = (Fl::h() - r.height()) / 2;
    window.move(Rect{left, top, left + r.width(), top + r.height()});
  }
  return std::make_unique<DesktopWindowPeer>(window, fonts_);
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
