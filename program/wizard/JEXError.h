#pragma once
// The general error dialog, chosen by a code. Results: 1 (control 1), 2 (control 1066, "try
// again", shown only for a failed verification); the cancel key and the close box are ignored.
// A code it does not know ends it with 1 at once.
#include <cstdint>
#include <string>

#include "program/wizard/JEXDialog.h"

namespace wizard {

namespace error_code {
inline constexpr int32_t kPreview = 1;
inline constexpr int32_t kNoPrinterAtAddress = 2;
inline constexpr int32_t kWrongPrinterAtAddress = 3;
inline constexpr int32_t kUpdateFailed = 4;
inline constexpr int32_t kVerificationFailed = 11;
}  // namespace error_code

class JEXError final : public JEXDialog {
 public:
  JEXError(WizardContext& context, int32_t code) : JEXDialog(context, dialog_template::kError), code_(code) {}
  ~JEXError() override { destroy(); }

 protected:
  bool onInitDialog() override;
  void onCancel() override {}
  void onCommand(uint32_t id) override;

 private:
  // The current device's display name, then the lines of advice.
  std::wstring deviceText() const;

  int32_t code_;
};

}  // namespace wizard
