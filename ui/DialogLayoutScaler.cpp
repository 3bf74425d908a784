#include "ui/DialogLayoutScaler.h"

#include <functional>

#include "ui/DialogUnits.h"
#include "ui/Gui.h"
#include "ui/ResourceModule.h"
#include "ui/Window.h"

namespace ui {

namespace {

// Calls place for each item's control in template order, each searched for from the control of
// the item before; stops at the first item without one.
void forEachItemControl(const Window& window, const DialogTemplate& dialogTemplate,
                        const std::function<void(const DialogItem&, Control&)>& place) {
  const auto& controls = window.controls();
  size_t from = 0;
  for (const DialogItem& item : dialogTemplate.items) {
    size_t found = from;
    while (found < controls.size() && controls[found]->id() != item.id) ++found;
    if (found == controls.size()) return;
    place(item, *controls[found]);
    from = found;
  }
}

}  // namespace

bool DialogLayoutScaler::apply(Window& window, uint16_t templateId, double dpi, const ResourceModule& module,
                               std::string& error) {
  if (window_ != nullptr) restore();
  templateId_ = templateId;
  module_ = &module;
  window_ = &window;

  DialogTemplate dialogTemplate;
  if (!module.loadDialog(templateId, dialogTemplate, error)) return false;
  const LogicalFont font = templateFont(dialogTemplate, dpi);
  BaseUnits units;
  if (!measureBaseUnits(window.gui().backend().fontMetrics(), font, units)) {
    error = "dialog template " + std::to_string(templateId) + ": its font cannot be measured";
    return false;
  }
  createdFont_ = font;
  previousFont_ = window.font();
  window.setFont(font);

  const Rect client = window.clientRect();
  const Point topLeft = window.clientToScreen(Point{client.left, client.top});
  const FrameInsets& frame = window.frame();
  window.move(Rect{topLeft.x - frame.left, topLeft.y - frame.top,
                   topLeft.x + horizontalPixels(dialogTemplate.cx, units) + frame.right,
                   topLeft.y + verticalPixels(dialogTemplate.cy, units) + frame.bottom});

  forEachItemControl(window, dialogTemplate, [&](const DialogItem& item, Control& control) {
    control.move(itemRect(item, units));
    control.setFont(font);
  });
  return true;
}

void DialogLayoutScaler::restore() {
  if (window_ == nullptr) return;
  window_->setFont(previousFont_);
  DialogTemplate dialogTemplate;
  std::string ignored;
  if (module_ != nullptr && module_->loadDialog(static_cast<uint16_t>(templateId_), dialogTemplate, ignored)) {
    forEachItemControl(*window_, dialogTemplate,
                       [&](const DialogItem&, Control& control) { control.setFont(previousFont_); });
  }
  createdFont_.reset();
  window_ = nullptr;
}

}  // namespace ui
