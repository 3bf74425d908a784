#pragma once
// A revision mismatch: the device's and the package's firmware versions and the device's revision character. Result 1; the cancel key and the close box are ignored.
#include <cstdint>
#include <string>
#include "program/wizard/JEXDialog.h"

namespace wizard {

class JEXErrorRev final : public JEXDialog {
 public:
  explicit JEXErrorRev(WizardContext& context) : JEXDialog(context, dialog_template::kErrorRev) {}
  ~JEXErrorRev() override { destroy(); }

  // The character after the first "_" of the text; its first character when it has none; empty
  // when the "_" is its last character.
  static std::wstring revisionCharacter(const std::wstring& text);

 protected:
  bool onInitDialog() override;
  void onCancel() override {}
};

}  // namespace wizard
