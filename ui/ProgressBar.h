#pragma once
// A progress bar; its position stays inside its range (0 to 100 unless set otherwise).
#include "ui/Control.h"

namespace ui {

class ProgressBar final : public Control {
 public:
  using Control::Control;

  void setRange(int low, int high);
  void setPosition(int position);
  int low() const { return low_; }
  int high() const { return high_; }
  int position() const { return position_; }

 private:
  int low_ = 0;
  int high_ = 100;
  int position_ = 0;
};

}  // namespace ui
