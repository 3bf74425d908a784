#include "ui/ProgressBar.h"

#include <algorithm>

namespace ui {

void ProgressBar::setRange(int low, int high) {
  low_ = std::min(low, high);
  high_ = std::max(low, high);
  position_ = std::clamp(position_, low_, high_);
  changed(ControlChange::Content);
}

void ProgressBar::setPosition(int position) {
  position_ = std::clamp(position, low_, high_);
  changed(ControlChange::Content);
}

}  // namespace ui
