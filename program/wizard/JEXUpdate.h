#pragma once
// One device was updated: it goes on by itself after five seconds (not in a preview). For the last device of the pass it has no continue button. Results: 1 (continue or the timer), 8 (window closed).
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXUpdate final : public JEXDialog {
 public:
  JEXUpdate(WizardContext& context, bool last) : JEXDialog(context, dialog_template::kUpdate), last_(last) {}
  ~JEXUpdate() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override {}
  void onClose() override;
  void onTimer(uint32_t id) override;

 private:
  bool last_;
};

}  // namespace wizard
