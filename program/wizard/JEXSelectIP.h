#pragma once
// Adds a printer by its IPv4 address: searches that address on the GUI thread and, when a
// compatible printer answers, puts a copy of it into the context's addedDevice. Results: 1 (found),
// 8 (cancelled, closed, or the address is already listed); no printer or the wrong printer shows
// an error and the dialog stays open.
#include <array>
#include <cstdint>

#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXSelectIP final : public JEXDialog {
 public:
  explicit JEXSelectIP(WizardContext& context) : JEXDialog(context, dialog_template::kSelectIp) {}
  ~JEXSelectIP() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onOK() override;
  void onCancel() override { endDialog(ui::kResultClosed); }
  void onClose() override { endDialog(ui::kResultClosed); }

 private:
  std::array<uint8_t, 4> address_{};
};

}  // namespace wizard
