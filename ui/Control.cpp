#include "ui/Control.h"

#include "ui/Window.h"

namespace ui {

Control::Control(Window& owner, ControlKind kind, uint32_t id, uint32_t style, uint32_t exStyle, std::wstring text,
                 Rect rect)
    : owner_(owner),
      kind_(kind),
      id_(id),
      style_(style),
      exStyle_(exStyle),
      text_(std::move(text)),
      enabled_((style & kStyleDisabled) == 0),
      visible_((style & kStyleVisible) != 0),
      rect_(rect) {}

void Control::setText(std::wstring text) {
  text_ = std::move(text);
  changed(ControlChange::Text);
}

void Control::enable(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  changed(ControlChange::Enabled);
}

void Control::show(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  changed(ControlChange::Visible);
}

void Control::move(const Rect& rect) {
  rect_ = rect;
  changed(ControlChange::Geometry);
}

void Control::setFont(const std::optional<LogicalFont>& font) {
  font_ = font;
  changed(ControlChange::Font);
}

bool Control::isPushButton() const {
  const uint32_t type = style_ & kButtonTypeMask;
  return kind_ == ControlKind::Button && (type == kButtonPush || type == kButtonDefaultPush);
}

void Control::changed(ControlChange change) { owner_.controlChanged(*this, change); }

}  // namespace ui
