#include "ui/desktop/DesktopWindow.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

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

DesktopWindow::DesktopWindow(Window& window, FltkFonts& fonts)
    : Fl_Double_Window(clientOnScreen(window).left, clientOnScreen(window).top, clientOnScreen(window).width(),
                       clientOnScreen(window).height()),
      window_(&window),
      fonts_(fonts) {
  copy_label(platform::toUtf8(window.title()).c_str());
  callback(closeBox);
  for (const auto& control : window.controls()) {
    widgets_.push_back(new ControlWidget(*control, fonts_));
  }
  end();
}

void DesktopWindow::detach() {
  for (ControlWidget* widget : widgets_) widget->detach();
  window_ = nullptr;
}

void DesktopWindow::closeBox(Fl_Widget* widget, void*) {
  auto* self = static_cast<DesktopWindow*>(widget);
  // The close box is the window-close message; the dialog decides whether the window goes.
  if (self->window_ != nullptr) self->window_->requestClose();
}

void DesktopWindow::syncGeometry() {
  const Rect client = clientOnScreen(*window_);
  resize(client.left, client.top, client.width(), client.height());
  // A fixed size: the layout is in pixels relative to the background picture.
  size_range(client.width(), client.height(), client.width(), client.height());
}

void DesktopWindow::syncVisibility() {
  if (!window_->visible()) {
    hide();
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
      syncGeometry();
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
  widgets_.push_back(new ControlWidget(control, fonts_));
  end();
  redraw();
}

ControlWidget* DesktopWindow::widgetFor(const Control& control) const {
  const auto& controls = window_->controls();
  for (size_t i = 0; i < controls.size() && i < widgets_.size(); ++i) {
    if (controls[i].get() == &control) return widgets_[i];
  }
  return nullptr;
}

void DesktopWindow::controlChanged(Control& control, ControlChange change) {
  ControlWidget* widget = widgetFor(control);
  if (widget == nullptr) return;
  if (change == ControlChange::Geometry || change == ControlChange::Visible) widget->sync();
  if (change == ControlChange::Content) widget->contentChanged();
  // Controls draw over the dialog's background: the whole window is drawn again.
  redraw();
}

void DesktopWindow::draw() {
  if (window_ == nullptr) return;
  FltkCanvas canvas;
  fl_push_clip(0, 0, w(), h());
  window_->paint(canvas, kFace);
  fl_pop_clip();
  for (ControlWidget* widget : widgets_) {
    if (widget->visible()) draw_child(*widget);
  }
}

int DesktopWindow::handle(int event) {
  // Keys come through the backend's handler, by the window they were typed into.
  if (event == FL_FOCUS || event == FL_UNFOCUS) return 0;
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

bool DesktopWindow::key(int key, bool shift, const char* text) {
  if (window_ == nullptr || !window_->visible()) return false;
  switch (key) {
    case FL_Tab:
      moveFocus(shift);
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
  ControlWidget* widget = focus != nullptr ? widgetFor(*focus) : nullptr;
  return widget != nullptr && widget->key(key, text);
}

DesktopWindowPeer::DesktopWindowPeer(Window& window, FltkFonts& fonts) : window_(new DesktopWindow(window, fonts)) {}

DesktopWindowPeer::~DesktopWindowPeer() {
  window_->detach();
  window_->hide();
  Fl::delete_widget(window_);
}

}  // namespace ui::desktop
