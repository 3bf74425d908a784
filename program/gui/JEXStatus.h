#pragma once
// The progress of one device's update, read from the context once a second; it ends by itself with 1 when the progress reaches 100, with 8 when the window is closed. Making it sets the progress to 0.
#include <cstdint>

#include "program/gui/JEXDialog.h"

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
};

}  // namespace wizard
