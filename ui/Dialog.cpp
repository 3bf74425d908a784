#include "ui/Dialog.h"

#include <future>

#include "ui/Gui.h"
#include "ui/ResourceModule.h"

namespace ui {

Dialog::Dialog(Gui& gui, uint16_t templateId) : gui_(gui), templateId_(templateId) {}

Dialog::~Dialog() { destroyWindow(); }

bool Dialog::makeWindow() {
  error_.clear();
  ended_ = false;
  result_ = 0;
  const ResourceModule* resources = gui_.resources();
  DialogTemplate dialogTemplate;
  if (resources == nullptr) {
    error_ = "dialog template " + std::to_string(templateId_) + ": no resource module";
    return false;
  }
  if (!resources->loadDialog(templateId_, dialogTemplate, error_)) return false;
  BaseUnits units;
  if (!measureBaseUnits(gui_.backend().fontMetrics(), templateFont(dialogTemplate, kLayoutDpi), units)) {
    error_ = "dialog template " + std::to_string(templateId_) + ": its font cannot be measured";
    return false;
  }
  window_ = std::make_unique<Window>(gui_, *this, templateId_, dialogTemplate, units);
  return true;
}

int Dialog::doModal() {
  if (!gui_.onGuiThread()) {
    auto task = std::make_shared<std::packaged_task<int()>>([this] { return runModal(); });
    std::future<int> result = task->get_future();
    gui_.post([task] { (*task)(); });
    try {
      return result.get();
    } catch (const std::future_error&) {
      return kResultFailed;  // the GUI went away before it ran the dialog
    }
  }
  return runModal();
}

int Dialog::runModal() {
  destroyWindow();
  if (!makeWindow()) return kResultFailed;
  const bool focusDefault = onInitDialog();
  if (!ended_ && window_) {
    if (focusDefault) window_->setFocus(window_->firstTabStop());
    window_->show(true);
    gui_.runUntil([this] { return ended_; });
  }
  const int result = result_;
  destroyWindow();
  return result;
}

bool Dialog::create() {
  destroyWindow();
  if (!makeWindow()) return false;
  const bool focusDefault = onInitDialog();
  if (window_ && focusDefault) window_->setFocus(window_->firstTabStop());
  if (window_ && !ended_ && (window_->style() & kStyleVisible)) window_->show(true);
  return true;
}

void Dialog::show(bool visible) {
  if (window_) window_->show(visible);
}

void Dialog::destroy() { destroyWindow(); }

void Dialog::destroyWindow() {
  if (!window_) return;
  onDestroy();
  window_.reset();
}

void Dialog::endDialog(int result) {
  if (!ended_) {
    ended_ = true;
    result_ = result;
  }
  if (window_) window_->show(false);
  gui_.backend().wake();
}

Control* Dialog::item(uint32_t id) const { return window_ ? window_->control(id) : nullptr; }

void Dialog::setItemText(uint32_t id, std::wstring text) {
  if (Control* control = item(id)) control->setText(std::move(text));
}

void Dialog::enableItem(uint32_t id, bool enabled) {
  if (Control* control = item(id)) control->enable(enabled);
}

void Dialog::showItem(uint32_t id, bool visible) {
  if (Control* control = item(id)) control->show(visible);
}

void Dialog::setItemFont(uint32_t id, const LogicalFont& font) {
  if (Control* control = item(id)) control->setFont(font);
}

std::wstring Dialog::loadString(uint32_t id) const {
  const ResourceModule* resources = gui_.resources();
  return resources ? resources->loadString(id) : std::wstring();
}

void Dialog::setTitle(std::wstring title) {
  if (window_) window_->setTitle(std::move(title));
}

void Dialog::setTimer(uint32_t id, uint32_t periodMs) {
  if (window_) gui_.setTimer(*window_, id, periodMs);
}

void Dialog::killTimer(uint32_t id) {
  if (window_) gui_.killTimer(*window_, id);
}

void Dialog::onCommand(uint32_t id) {
  if (id == kIdOk) {
    onOK();
  } else if (id == kIdCancel) {
    onCancel();
  }
}

}  // namespace ui
