#include "ui/testing/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>

namespace ui::testing {

namespace {
Display* asDisplay(void* display) { return static_cast<Display*>(display); }

// A window that goes while it is looked at is an error reply, which Xlib's default handler
// answers by ending the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// A property's items (format 32) as unsigned longs, empty when it is not there.
std::vector<unsigned long> longs(Display* display, ::Window window, const char* property, Atom type) {
  std::vector<unsigned long> out;
  Atom actual = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False, type, &actual,
                         &format, &items, &after, &value) == Success &&
      value != nullptr) {
    if (format == 32) {
      const auto* data = reinterpret_cast<const unsigned long*>(value);
      out.assign(data, data + items);
    }
    XFree(value);
  }
  return out;
}

std::string utf8Title(Display* display, ::Window window) {
  std::string title;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                         &format, &items, &after, &value) == Success &&
      value != nullptr) {
    if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(value), items);
    XFree(value);
  }
  return title;
}

void forEachWindow(Display* display, ::Window window, int depth, const std::function<void(::Window)>& visit) {
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    visit(children[i]);
    if (depth > 1) forEachWindow(display, children[i], depth - 1, visit);
  }
  if (children != nullptr) XFree(children);
}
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

std::vector<unsigned long> XScreen::clientsTitled(const std::string& title) {
  Display* display = asDisplay(display_);
  std::vector<unsigned long> found;
  XSync(display, False);
  const auto previous = XSetErrorHandler(ignoreError);
  // Frames hold their client two levels down at most.
  forEachWindow(display, DefaultRootWindow(display), 3, [&](::Window window) {
    if (utf8Title(display, window) == title) found.push_back(window);
  });
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

Rect XScreen::clientRect(unsigned long window) {
  Display* display = asDisplay(display_);
  XWindowAttributes a{};
  int x = 0;
  int y = 0;
  ::Window child = 0;
  if (!XGetWindowAttributes(display, window, &a) ||
      !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    return Rect{};
  }
  return Rect{x, y, x + a.width, y + a.height};
}

bool XScreen::viewable(unsigned long window) {
  XWindowAttributes a{};
  return XGetWindowAttributes(asDisplay(display_), window, &a) && a.map_state == IsViewable;
}

unsigned long XScreen::transientFor(unsigned long window) {
  ::Window owner = 0;
  return XGetTransientForHint(asDisplay(display_), window, &owner) ? owner : 0;
}

std::vector<std::string> XScreen::windowClass(unsigned long window) {
  XClassHint hint{};
  if (!XGetClassHint(asDisplay(display_), window, &hint)) return {};
  std::vector<std::string> names = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return names;
}

std::vector<std::string> XScreen::atomNames(unsigned long window, const std::string& property) {
  Display* display = asDisplay(display_);
  std::vector<std::string> names;
  for (unsigned long atom : longs(display, window, property.c_str(), XA_ATOM)) {
    char* name = XGetAtomName(display, atom);
    if (name != nullptr) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

std::vector<unsigned long> XScreen::stacking() {
  Display* display = asDisplay(display_);
  return longs(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

}  // namespace ui::testing
