#pragma once
// The progress of one device's update, read from the context once a second; it ends by itself
// when the progress reaches 100: with 1, or with 8 when the window was closed meanwhile. Closing
// it never cuts the update short (a printer stopped half-way is left without its firmware): the
// window says that it closes once the update has finished, and waits for it. Making it sets the
// progress to 0.
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace ui {
class ProgressBar;
}

namespace wizard {

class JEXStatus final : public JEXDialog {
 public:
  explicit JEXStatus(WizardContext& context);
  ~JEXStatus() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onOK() override {}
  void onCancel() override {}
  void onClose() override;
  void onTimer(uint32_t id) override;

 private:
  ui::ProgressBar* progressBar() const;

  bool closeRequested_ = false;
};

}  // namespace wizard
