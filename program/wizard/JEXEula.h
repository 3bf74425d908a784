#pragma once
// The licence agreement: the package's licence text in the language's code page. Results: 1 (agree), 2 (disagree or the cancel key), 8 (window closed).
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXEula final : public JEXDialog {
 public:
  explicit JEXEula(WizardContext& context) : JEXDialog(context, dialog_template::kEula) {}
  ~JEXEula() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onClose() override;
};

}  // namespace wizard
