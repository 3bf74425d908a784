/*
 * Tells the user that one device was updated, then moves on. The dialog ends with OK when the user
 * continues or, outside a preview, when a five-second timer fires; it ends with the closed result
 * when the window is closed. For the last device the continue button is hidden, so only the timer
 * or closing the window ends it.
 */
#include "program/wizard/JEXUpdate.h"

#include "Common/JEXDevice.h"
#include "Common/JEXOptions.h"
#include "Common/RecordTrace.h"
#include "program/wizard/DialogResources.h"
#include "program/wizard/WizardContext.h"
#include "program/run/DeviceName.h"

namespace wizard {
namespace {

constexpr uint32_t kHeadingText = 1018;
constexpr uint32_t kText = 1019;
constexpr uint32_t kContinueButton = 1058;

// The pass goes on by itself after this long, unless the dialog is a preview.
constexpr uint32_t kContinueTimer = 1;
constexpr uint32_t kContinueAfterMs = 5000;
constexpr int32_t kNoPreview = 0;

}  // namespace

bool JEXUpdate::onInitDialog() {
  RecordTrace trace(logGUIMode, [] { return L"JEXUpdate::OnInitDialog(): "; });
  trace.logMessage(L"Open");
  JEXDevice device;
  context().options->getDeviceAt(static_cast<uint32_t>(context().currentIndex), device);
  trace.logMessage(L"Updated device - " + device.getName());
  initializeFrame();
  setItemString(control::kHeading, kHeadingText);
  setHeadingFont(control::kHeading, true);
  setItemText(control::kText1, run::displayName(device));
  setItemString(control::kText2, kText);
  setItemString(control::kConfirmButton, kContinueButton);
  // With the button hidden, the timer, or closing the window in a preview, is the only way out.
  if (last_) showItem(control::kConfirmButton, false);
  // getDialogNum is zero unless a dialog is being previewed; a preview gets no timer and waits for
  // the user.
  if (context().options->getDialogNum() == kNoPreview) setTimer(kContinueTimer, kContinueAfterMs);
  return true;
}

// Any timer message takes the same path as the continue button and ends the dialog with OK.
void JEXUpdate::onTimer(uint32_t) {
  RecordTrace trace(logGUIMode, [] { return L"5 second timer elapsed"; });
  onOK();
}

void JEXUpdate::onOK() {
  RecordTrace trace(logGUIMode, [] { return L"JEXUpdate::OnOK()"; });
  endDialog(ui::kResultOk);
}

void JEXUpdate::onClose() {
  RecordTrace trace(logGUIMode, [] { return L"JEXUpdate::OnClose()"; });
  endDialog(ui::kResultClosed);
  JEXDialog::onClose();
}

}  // namespace wizard
