/*
 * Fills the general error dialog from the code it was built with. onInitDialog picks a heading
 * string and a body for each known code. The body is one string, or, for a failed update or a
 * failed verification, the current device's display name followed by a blank line and four lines
 * of advice. Only a failed verification relabels the confirm button and shows the try-again
 * button, and onCommand turns that button into a cancel result while passing every other command
 * to the base dialog. A code outside the switch ends the dialog with OK before any text is set.
 */
#include "program/wizard/JEXError.h"

#include <string>

#include "Common/JEXDevice.h"
#include "Common/JEXOptions.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/WizardContext.h"
#include "program/run/DeviceName.h"

namespace wizard {
namespace {

// String resource ids passed to loadString and setItemString, one heading per code; codes 4 and 11
// build their body from the device and kAdviceLines instead of one string.
constexpr uint32_t kPreviewHeading = 1023;
constexpr uint32_t kPreviewBody = 1024;
constexpr uint32_t kNoPrinterHeading = 1025;
constexpr uint32_t kNoPrinterBody = 1026;
constexpr uint32_t kWrongPrinterHeading = 1027;
constexpr uint32_t kWrongPrinterBody = 1028;
constexpr uint32_t kUpdateFailedHeading = 1029;
constexpr uint32_t kVerificationFailedHeading = 1074;
// The lines of advice below the device's name.
constexpr uint32_t kAdviceLines[] = {1030, 1031, 1032, 1033};
constexpr uint32_t kCloseButton = 1059;
constexpr uint32_t kGiveUpButton = 1060;
constexpr uint32_t kTryAgainText = 1054;

}  // namespace

bool JEXError::onInitDialog() {
  initializeFrame();
  // Every case that reaches the text setup below assigns a heading; the default case returns
  // before heading is used.
  uint32_t heading = 0;
  std::wstring body;
  switch (code_) {
    case error_code::kPreview:
      heading = kPreviewHeading;
      body = loadString(kPreviewBody);
      break;
    case error_code::kNoPrinterAtAddress:
      heading = kNoPrinterHeading;
      body = loadString(kNoPrinterBody);
      break;
    case error_code::kWrongPrinterAtAddress:
      heading = kWrongPrinterHeading;
      body = loadString(kWrongPrinterBody);
      break;
    case error_code::kUpdateFailed:
      heading = kUpdateFailedHeading;
      body = deviceText();
      break;
    case error_code::kVerificationFailed:
      heading = kVerificationFailedHeading;
      body = deviceText();
      break;
    default:
      // The dialog ends during initialisation, so doModal returns OK with no window left for the
      // user, as the test with code 5 expects.
      endDialog(ui::kResultOk);
      return true;
  }
  // The heading string goes into kText1 with the non-tall heading font, and the body goes into the
  // control named kHeading.
  setItemString(control::kText1, heading);
  setHeadingFont(control::kText1, false);
  setItemText(control::kHeading, body);
  const bool mayRetry = code_ == error_code::kVerificationFailed;
  setItemString(control::kConfirmButton, mayRetry ? kGiveUpButton : kCloseButton);
  // The try-again label is set for every code, but the button is visible only when mayRetry is
  // true.
  setItemString(control::kTryAgainButton, kTryAgainText);
  showItem(control::kTryAgainButton, mayRetry);
  return true;
}

void JEXError::onCommand(uint32_t id) {
  // Try again gives the cancel result; the confirm button and all other ids are handled by
  // JEXDialog.
  if (id == control::kTryAgainButton) {
    endDialog(ui::kResultCancel);
  } else {
    JEXDialog::onCommand(id);
  }
}

std::wstring JEXError::deviceText() const {
  JEXDevice device;
  context().options->getDeviceAt(static_cast<uint32_t>(context().currentIndex), device);
  std::wstring text = run::displayName(device) + L"\n";
  for (uint32_t line : kAdviceLines) text += L"\n" + loadString(line);
  return text;
}

}  // namespace wizard
