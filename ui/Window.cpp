#include "ui/Window.h"

#include "ui/Dialog.h"
#include "ui/Gui.h"

namespace ui {

Window::Window(Gui& gui, Dialog& dialog, uint16_t templateId, const DialogTemplate& dialogTemplate,
               const BaseUnits& units)
    : gui_(gui),
      dialog_(dialog),
      templateId_(templateId),
      style_(dialogTemplate.style),
      exStyle_(dialogTemplate.exStyle),
      hasMenu_(dialogTemplate.menu.kind != TextOrOrdinal::Kind::None),
      title_(dialogTemplate.title.text),
      frame_(gui.backend().frameInsets(style_, exStyle_, hasMenu_)) {
  const int left = horizontalPixels(dialogTemplate.x, units);
  const int top = verticalPixels(dialogTemplate.y, units);
  windowRect_ = Rect{left, top, left + frame_.left + horizontalPixels(dialogTemplate.cx, units) + frame_.right,
                     top + frame_.top + verticalPixels(dialogTemplate.cy, units) + frame_.bottom};
  for (const DialogItem& item : dialogTemplate.items) {
    controls_.push_back(
        makeControl(item.kind(), item.id, item.style, item.exStyle, item.title.text, itemRect(item, units)));
  }
  peer_ = gui.backend().attach(*this);
}

Window::~Window() { gui_.dropTimers(*this); }

std::unique_ptr<Control> Window::makeControl(ControlKind kind, uint32_t id, uint32_t style, uint32_t exStyle,
                                             std::wstring text, const Rect& rect) {
  switch (kind) {
    case ControlKind::ListView:
      return std::make_unique<ListView>(*this, kind, id, style, exStyle, std::move(text), rect);
    case ControlKind::Progress:
      return std::make_unique<ProgressBar>(*this, kind, id, style, exStyle, std::move(text), rect);
    case ControlKind::IpAddress:
      return std::make_unique<IpAddressControl>(*this, kind, id, style, exStyle, std::move(text), rect);
    case ControlKind::Animation:
      return std::make_unique<AnimationControl>(*this, kind, id, style, exStyle, std::move(text), rect);
    default:
      return std::make_unique<Control>(*this, kind, id, style, exStyle, std::move(text), rect);
  }
}

void Window::setTitle(std::wstring title) {
  title_ = std::move(title);
  windowChanged(WindowChange::Title);
}

void Window::move(const Rect& windowRect) {
  windowRect_ = windowRect;
  windowChanged(WindowChange::Geometry);
}

Rect Window::clientRect() const {
  return Rect{0, 0, windowRect_.width() - frame_.left - frame_.right,
              windowRect_.height() - frame_.top - frame_.bottom};
}

Point Window::clientToScreen(Point point) const {
  return Point{windowRect_.left + frame_.left + point.x, windowRect_.top + frame_.top + point.y};
}

void Window::show(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  windowChanged(WindowChange::Visibility);
}

void Window::setMinimized(bool minimized) {
  minimized_ = minimized;
  windowChanged(WindowChange::Visibility);
}

void Window::setFont(const std::optional<LogicalFont>& font) {
  font_ = font;
  windowChanged(WindowChange::Font);
}

Control* Window::control(uint32_t id) const {
  for (const auto& control : controls_) {
    if (control->id() == id) return control.get();
  }
  return nullptr;
}

ListView* Window::listView(uint32_t id) const { return dynamic_cast<ListView*>(control(id)); }
ProgressBar* Window::progressBar(uint32_t id) const { return dynamic_cast<ProgressBar*>(control(id)); }
IpAddressControl* Window::ipAddress(uint32_t id) const { return dynamic_cast<IpAddressControl*>(control(id)); }

AnimationControl* Window::animation(uint32_t id) const {
  // Looked for by kind too: a dialog may give its animation an identifier a button already has.
  for (const auto& control : controls_) {
    if (control->id() == id && control->kind() == ControlKind::Animation) {
      return static_cast<AnimationControl*>(control.get());
    }
  }
  return nullptr;
}

Control& Window::addControl(ControlKind kind, uint32_t id, uint32_t style, const Rect& rect) {
  controls_.push_back(makeControl(kind, id, style, 0, L"", rect));
  Control& added = *controls_.back();
  if (font_) added.setFont(font_);
  if (peer_) peer_->controlAdded(added);
  return added;
}

void Window::setFocus(Control* control) {
  focus_ = control;
  windowChanged(WindowChange::Focus);
}

Control* Window::firstTabStop() const {
  for (const auto& control : controls_) {
    if ((control->style() & kStyleTabStop) && control->acceptsInput()) return control.get();
  }
  return nullptr;
}

uint32_t Window::defaultButtonId() const {
  for (const auto& control : controls_) {
    if (control->kind() == ControlKind::Button && (control->style() & kButtonTypeMask) == kButtonDefaultPush) {
      return control->id();
    }
  }
  return kIdOk;
}

void Window::click(uint32_t id) {
  Control* target = control(id);
  if (target == nullptr || !target->acceptsInput()) return;
  if (target->kind() == ControlKind::Button) {
    setFocus(target);
    dialog_.dispatchCommand(id);
  }
}

void Window::type(uint32_t id, const std::wstring& text) {
  Control* target = control(id);
  if (target == nullptr || !target->acceptsInput()) return;
  if (auto* address = dynamic_cast<IpAddressControl*>(target)) {
    address->type(text);
  } else if (target->kind() == ControlKind::Edit && !(target->style() & kEditReadOnly)) {
    target->setText(text);
  }
}

void Window::clickListItem(uint32_t id, int item) {
  ListView* list = listView(id);
  if (list == nullptr || !list->acceptsInput()) return;
  setFocus(list);
  list->click(item);
  dialog_.dispatchNotify(id, ListNotification::Click);
}

void Window::pressKey(Key key) {
  if (key == Key::Escape) {
    dialog_.dispatchCommand(kIdCancel);
    return;
  }
  if (focus_ != nullptr && focus_->isPushButton() && focus_->acceptsInput()) {
    dialog_.dispatchCommand(focus_->id());
    return;
  }
  const uint32_t id = defaultButtonId();
  const Control* button = control(id);
  if (button != nullptr && !button->acceptsInput()) return;
  dialog_.dispatchCommand(id);
}

void Window::requestClose() { dialog_.dispatchClose(); }

void Window::paint(Canvas& canvas, Color face) {
  if (minimized_) return;
  if (!dialog_.dispatchEraseBackground(canvas)) canvas.fillRect(clientRect(), face);
  dialog_.dispatchPaint(canvas);
}

std::optional<Color> Window::controlBackground(const Control& control) const {
  return dialog_.dispatchControlColor(control);
}

void Window::controlChanged(Control& control, ControlChange change) {
  if (peer_) peer_->controlChanged(control, change);
}

void Window::windowChanged(WindowChange change) {
  if (peer_) peer_->windowChanged(change);
}

}  // namespace ui
