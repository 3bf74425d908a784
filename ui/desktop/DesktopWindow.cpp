#include "ui/desktop/DesktopWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

#include "platform/Text.h"
#include "ui/Canvas.h"
#include "ui/Window.h"

namespace ui::desktop {

namespace {

constexpr Color kFace{240, 240, 240};

// Paints for the dialog's erase and paint handlers, in the window's client coordinates.
class FltkCanvas final : public Canvas {
 public:
  void drawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) override {
    width = std::min(width, bitmap.width);
    height = std::min(height, bitmap.height);
    if (width <= 0 || height <= 0) return;
    static_assert(sizeof(Color) == 3, "a bitmap's pixels are packed RGB");
    fl_draw_image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), x, y, width, height, 3, bitmap.width * 3);
  }
  void fillRect(const Rect& rect, Color color) override {
    fl_color(color.red, color.green, color.blue);
    fl_rectf(rect.left, rect.top, rect.width(), rect.height());
  }
};

Rect clientOnScreen(const Window& window) {
  const Rect& outer = window.windowRect();
  const FrameInsets& frame = window.frame();
  return Rect{outer.left + frame.left, outer.top + frame.top, outer.right - frame.right, outer.bottom - frame.bottom};
}

}  // namespace

DesktopWindow::DesktopWindow(Window& window, FltkFonts& fonts, StepPlace& lastStep)
    : Fl_Double_Window(clientOnScreen(window).left, clientOnScreen(window).top, clientOnScreen(window).width(),
                       clientOnScreen(window).height()),
      window_(&window),
      fonts_(fonts),
      lastStep_(lastStep) {
  copy_label(platform::toUtf8(window.title()).c_str());
  callback(closeBox);
  for (const auto& control : window.controls()) views_.push_back(makeControlView(*control, fonts_));
  end();
}

DesktopWindow* DesktopWindow::topmost() {
  for (Fl_Window* shown = Fl::first_window(); shown != nullptr; shown = Fl::next_window(shown)) {
    auto* dialog = dynamic_cast<DesktopWindow*>(shown);
    if (dialog != nullptr && dialog->window_ != nullptr && dialog->window_->visible()) return dialog;
  }
  return nullptr;
}

bool DesktopWindow::minimized() const { return window_ != nullptr && window_->minimized(); }

void DesktopWindow::detach() {
  rememberStep();
  for (ControlView* view : views_) view->detach();
  window_ = nullptr;
}

void DesktopWindow::rememberStep() {
  if (owned_ || !shown() || window_ == nullptr) return;
  lastStep_.known = true;
  lastStep_.client = Rect{x(), y(), x() + w(), y() + h()};
  lastStep_.minimized = window_->minimized();
}

void DesktopWindow::closeBox(Fl_Widget* widget, void*) {
  auto* self = static_cast<DesktopWindow*>(widget);
  // The close box is the window-close message; the dialog decides whether the window goes.
  if (self->window_ != nullptr) self->window_->requestClose();
}

void DesktopWindow::syncGeometry() {
  const Rect client = clientOnScreen(*window_);
  syncing_ = true;
  resize(client.left, client.top, client.width(), client.height());
  syncing_ = false;
  // A fixed size: the layout is in pixels relative to the background picture.
  size_range(client.width(), client.height(), client.width(), client.height());
}

void DesktopWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  // Moved by the user (through the window manager): the framework's window follows.
  if (syncing_ || window_ == nullptr) return;
  const FrameInsets& frame = window_->frame();
  syncing_ = true;
  window_->move(Rect{x - frame.left, y - frame.top, x + w + frame.right, y + h + frame.bottom});
  syncing_ = false;
}

void DesktopWindow::syncVisibility() {
  mapping_ = true;
  applyVisibility();
  mapping_ = false;
}

void DesktopWindow::applyVisibility() {
  if (!window_->visible()) {
    rememberStep();
    hide();
    return;
  }
  if (!shown()) {
    syncGeometry();
    DesktopWindow* owner = topmost();
    owned_ = owner != nullptr && owner != this;
    // Modal to FLTK (no input reaches other windows) and to the window manager.
    if (owned_) set_modal();
    if (window_->minimized()) {
      iconize();
      // Never mapped, as after the user minimised it: FLTK then tells of the restoring map.
      clear_visible();
    } else {
      show();
    }
    if (owned_) XSetTransientForHint(fl_display, fl_xid(this), fl_xid(owner));
  } else if (window_->minimized()) {
    iconize();
  } else {
    syncGeometry();
    show();
  }
}

void DesktopWindow::windowChanged(WindowChange change) {
  switch (change) {
    case WindowChange::Title:
      copy_label(platform::toUtf8(window_->title()).c_str());
      break;
    case WindowChange::Geometry:
      if (!syncing_) syncGeometry();
      break;
    case WindowChange::Visibility:
      syncVisibility();
      break;
    case WindowChange::Font:
    case WindowChange::Focus:
      break;
  }
  redraw();
}

void DesktopWindow::controlAdded(Control& control) {
  begin();
  views_.push_back(makeControlView(control, fonts_));
  end();
  redraw();
}

ControlView* DesktopWindow::viewFor(const Control& control) const {
  const auto& controls = window_->controls();
  for (size_t i = 0; i < controls.size() && i < views_.size(); ++i) {
    if (controls[i].get() == &control) return views_[i];
  }
  return nullptr;
}

void DesktopWindow::controlChanged(Control& control, ControlChange change) {
  ControlView* view = viewFor(control);
  if (view == nullptr) return;
  if (change == ControlChange::Geometry || change == ControlChange::Visible) {
    view->sync();
  } else {
    view->contentChanged();
  }
  // Controls draw over the dialog's background: the whole window is drawn again.
  redraw();
}

void DesktopWindow::draw() {
  if (window_ == nullptr) return;
  FltkCanvas canvas;
  fl_push_clip(0, 0, w(), h());
  window_->paint(canvas, kFace);
  fl_pop_clip();
  for (ControlView* view : views_) {
    if (view->widget().visible()) draw_child(view->widget());
  }
}

int DesktopWindow::handle(int event) {
  switch (event) {
    // Keys come through the backend's handler, by the window they were typed into.
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 0;
    // Unmapped while the dialog shows: the user minimised the window; mapped again: restored.
    case FL_HIDE:
      if (!mapping_ && window_ != nullptr && window_->visible() && !window_->minimized()) window_->setMinimized(true);
      break;
    case FL_SHOW:
      if (!mapping_ && window_ != nullptr && window_->visible() && window_->minimized() && shown()) window_->setMinimized(false);
      break;
    default:
      break;
  }
  return Fl_Double_Window::handle(event);
}

void DesktopWindow::moveFocus(bool backwards) {
  const auto& controls = window_->controls();
  const int count = static_cast<int>(controls.size());
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (controls[i].get() == window_->focus()) at = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int i = ((at + (backwards ? -step : step)) % count + count) % count;
    Control* candidate = controls[i].get();
    if ((candidate->style() & kStyleTabStop) && candidate->acceptsInput()) {
      window_->setFocus(candidate);
      return;
    }
  }
}

bool DesktopWindow::key(int key, int state, const char* text) {
  if (window_ == nullptr || !window_->visible()) return false;
  switch (key) {
    case FL_Tab:
      moveFocus((state & FL_SHIFT) != 0);
      return true;
    case FL_Enter:
    case FL_KP_Enter:
      window_->pressKey(Key::Enter);
      return true;
    case FL_Escape:
      window_->pressKey(Key::Escape);
      return true;
    default:
      break;
  }
  Control* focus = window_->focus();
  ControlView* view = focus != nullptr ? viewFor(*focus) : nullptr;
  return view != nullptr && view->key(key, state, text);
}

DesktopWindowPeer::DesktopWindowPeer(Window& window, FltkFonts& fonts, StepPlace& lastStep)
    : window_(new DesktopWindow(window, fonts, lastStep)) {}

DesktopWindowPeer::~DesktopWindowPeer() {
  window_->detach();
  window_->hide();
  Fl::delete_widget(window_);
}

}  // namespace ui::desktop
