#pragma once
// Asks whether to update a device that the package's SPR check would stop. Results: 1 (go ahead), 2 (control 2, the cancel key or the close box).
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXErrorSPR final : public JEXDialog {
 public:
  explicit JEXErrorSPR(WizardContext& context) : JEXDialog(context, dialog_template::kErrorSpr) {}
  ~JEXErrorSPR() override { destroy(); }

 protected:
  bool onInitDialog() override;
};

}  // namespace wizard
