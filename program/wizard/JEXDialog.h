#pragma once
// The frame that every wizard dialog shares: its template laid out again at 96 dpi so that it
// lines up with the background picture "mback.bmp" of the package directory, painted at (0, 0),
// white behind every control, and string 1005 as the window title. A picture that is missing or
// cannot be read is logged once per dialog and the background stays unpainted.
#include <cstdint>
#include <optional>
#include <string>

#include "program/wizard/DialogResources.h"
#include "ui/Bitmap.h"
#include "ui/Dialog.h"
#include "ui/DialogLayoutScaler.h"

namespace wizard {

struct WizardContext;

inline constexpr uint32_t kTitleString = 1005;
inline constexpr const wchar_t* kBackgroundPicture = L"mback.bmp";

class JEXDialog : public ui::Dialog {
 public:
  JEXDialog(WizardContext& context, uint16_t templateId);
  ~JEXDialog() override;

  WizardContext& context() const { return context_; }
  // The picture as loaded (empty when it could not be).
  const ui::Bitmap& picture() const { return picture_; }

 protected:
  // The common part of every dialog's initialisation; each dialog's onInitDialog calls it first.
  void initializeFrame();
  // The dialog's font made bold (and 1.5 times as high when tall) on a heading control.
  void setHeadingFont(uint32_t controlId, bool tall);
  // A control's text from the language library's string.
  void setItemString(uint32_t controlId, uint32_t stringId) { setItemText(controlId, loadString(stringId)); }

  bool onEraseBackground(ui::Canvas& canvas) override;
  std::optional<ui::Color> onControlColor(const ui::Control&) override { return ui::kWhite; }
  void onDestroy() override;

 private:
  WizardContext& context_;
  ui::DialogLayoutScaler scaler_;
  ui::Bitmap picture_;
};

}  // namespace wizard
