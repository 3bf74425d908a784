#pragma once
// The first dialog of the wizard: it greets the user while the device search runs. Results: 1 (continue), 8 (window closed); the cancel key does nothing.
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXWelcome final : public JEXDialog {
 public:
  explicit JEXWelcome(WizardContext& context) : JEXDialog(context, dialog_template::kWelcome) {}
  ~JEXWelcome() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override {}
  void onClose() override;
};

}  // namespace wizard
