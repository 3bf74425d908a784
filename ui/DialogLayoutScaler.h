#pragma once
// Lays a dialog out again at a fixed resolution, so that every dialog has the same pixel size and
// control positions on any screen and lines up with its background picture: the template's font
// (or 8-point Tahoma) at that resolution, the window sized from the template through the font's
// base units, every control placed and given the font. restore() gives the window and its
// controls their previous font back.
#include <cstdint>
#include <optional>
#include <string>

#include "ui/Font.h"

namespace ui {

class ResourceModule;
class Window;

class DialogLayoutScaler {
 public:
  DialogLayoutScaler() = default;
  ~DialogLayoutScaler() = default;
  DialogLayoutScaler(const DialogLayoutScaler&) = delete;
  DialogLayoutScaler& operator=(const DialogLayoutScaler&) = delete;

  // False with a message when the template cannot be loaded or its font measured; the window is
  // then left as it was. Placement stops at the first template item the window has no control
  // for (searching on from the control found for the item before).
  bool apply(Window& window, uint16_t templateId, double dpi, const ResourceModule& module, std::string& error);
  // Nothing when no window is held; afterwards none is.
  void restore();

  uint32_t templateId() const { return templateId_; }
  const ResourceModule* module() const { return module_; }
  Window* window() const { return window_; }
  const std::optional<LogicalFont>& createdFont() const { return createdFont_; }
  const std::optional<LogicalFont>& previousFont() const { return previousFont_; }

 private:
  uint32_t templateId_ = 0;
  const ResourceModule* module_ = nullptr;
  Window* window_ = nullptr;
  std::optional<LogicalFont> createdFont_;
  std::optional<LogicalFont> previousFont_;
};

}  // namespace ui
