#include "program/wizard/JEXDialog.h"

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "platform/Text.h"
#include "program/wizard/WizardContext.h"
#include "ui/DialogUnits.h"
#include "ui/Gui.h"
#include "ui/Window.h"

namespace wizard {

JEXDialog::JEXDialog(WizardContext& context, uint16_t templateId) : ui::Dialog(*context.gui, templateId), context_(context) {}

JEXDialog::~JEXDialog() { destroy(); }

void JEXDialog::initializeFrame() {
  std::string error;
  if (gui().resources() == nullptr ||
      !scaler_.apply(*window(), templateId(), ui::kLayoutDpi, *gui().resources(), error)) {
    logMessage(logGUIMode, [&] { return L"Dialog layout: " + platform::fromUtf8(error); });
  }
  // The package path ends in the separator already.
  const std::wstring picturePath = context_.options->getPackagePath() + kBackgroundPicture;
  picture_ = ui::Bitmap{};
  if (!ui::loadBitmapFile(picturePath, picture_, error)) {
    picture_ = ui::Bitmap{};
    logMessage(logGUIMode, [&] { return L"Background picture not shown: " + platform::fromUtf8(error); });
  }
  setTitle(loadString(kTitleString));
}

void JEXDialog::setHeadingFont(uint32_t controlId, bool tall) {
  if (scaler_.createdFont()) setItemFont(controlId, ui::headingFont(*scaler_.createdFont(), tall));
}

bool JEXDialog::onEraseBackground(ui::Canvas& canvas) {
  if (picture_.pixels.empty()) return false;
  canvas.drawBitmap(picture_, 0, 0, picture_.width, picture_.height);
  return true;
}

void JEXDialog::onDestroy() { scaler_.restore(); }

}  // namespace wizard
