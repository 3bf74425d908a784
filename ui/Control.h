#pragma once
// A control of a dialog window, addressed by its identifier: text, enabled and visible state,
// its rectangle in the window's client coordinates and its font. The kinds with more state
// (list view, progress bar, address entry, animation) derive from it. Every change is passed to
// the window, which tells its backend.
#include <cstdint>
#include <optional>
#include <string>

#include "ui/DialogTemplate.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Styles.h"

namespace ui {

class Window;

enum class ControlChange { Text, Enabled, Visible, Geometry, Font, Content };

class Control {
 public:
  Control(Window& owner, ControlKind kind, uint32_t id, uint32_t style, uint32_t exStyle, std::wstring text, Rect rect);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Window& owner() const { return owner_; }
  ControlKind kind() const { return kind_; }
  uint32_t id() const { return id_; }
  uint32_t style() const { return style_; }
  uint32_t exStyle() const { return exStyle_; }

  const std::wstring& text() const { return text_; }
  void setText(std::wstring text);
  bool enabled() const { return enabled_; }
  void enable(bool enabled);
  bool visible() const { return visible_; }
  void show(bool visible);
  const Rect& rect() const { return rect_; }
  void move(const Rect& rect);
  // None until someone gives the control a font; backends then draw with the window's.
  const std::optional<LogicalFont>& font() const { return font_; }
  void setFont(const std::optional<LogicalFont>& font);

  bool isPushButton() const;
  bool acceptsInput() const { return enabled_ && visible_; }

 protected:
  void changed(ControlChange change);

 private:
  Window& owner_;
  ControlKind kind_;
  uint32_t id_;
  uint32_t style_;
  uint32_t exStyle_;
  std::wstring text_;
  bool enabled_;
  bool visible_;
  Rect rect_;
  std::optional<LogicalFont> font_;
};

}  // namespace ui
