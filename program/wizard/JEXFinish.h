#pragma once
// The summary of the run: every device of the options record with its outcome. Results: 1 (retry), 2 (close button or the cancel key), 8 (window closed).
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXFinish final : public JEXDialog {
 public:
  explicit JEXFinish(WizardContext& context) : JEXDialog(context, dialog_template::kFinish) {}
  ~JEXFinish() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onClose() override;
};

}  // namespace wizard
