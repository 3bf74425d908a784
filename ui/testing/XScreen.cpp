#include "ui/testing/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui::testing {

namespace {
Display* asDisplay(void* display) { return static_cast<Display*>(display); }

// A window that goes while it is looked at is an error reply, which Xlib's default handler
// answers by ending the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

XScreen::XScreen() : display_(XOpenDisplay(nullptr)) {}

XScreen::~XScreen() {
  if (display_ != nullptr) XCloseDisplay(asDisplay(display_));
}

Bitmap XScreen::grab(const Rect& r) {
  Bitmap out;
  Display* display = asDisplay(display_);
  XSync(display, False);
  XImage* image = XGetImage(display, DefaultRootWindow(display), r.left, r.top, static_cast<unsigned>(r.width()),
                            static_cast<unsigned>(r.height()), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  out.width = r.width();
  out.height = r.height();
  out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out.pixels.push_back(Color{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  XDestroyImage(image);
  return out;
}

unsigned long XScreen::windowAt(const Rect& r) {
  Display* display = asDisplay(display_);
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  ::Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.x == r.left &&
        a.y == r.top && a.width == r.width() && a.height == r.height()) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::vector<XScreen::TopLevel> XScreen::windowsTitled(const std::string& title) {
  Display* display = asDisplay(display_);
  std::vector<TopLevel> found;
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  XSync(display, False);
  const auto previous = XSetErrorHandler(ignoreError);
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    XSetErrorHandler(previous);
    return found;
  }
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(display, children[i], name, 0, 1024, False, utf8, &type, &format, &items, &after, &value) ==
            Success &&
        value != nullptr) {
      if (type == utf8 && format == 8 && std::string(reinterpret_cast<char*>(value), items) == title) {
        found.push_back(TopLevel{children[i], Rect{a.x, a.y, a.x + a.width, a.y + a.height}});
      }
      XFree(value);
    }
  }
  if (children != nullptr) XFree(children);
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

void XScreen::sendClose(unsigned long window) {
  Display* display = asDisplay(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace ui::testing
