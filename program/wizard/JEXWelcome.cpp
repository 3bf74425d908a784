/*
 * Shows the wizard's greeting and continue button. Continuing ends it with OK, closing the window
 * ends it with the closed result, and the cancel key does nothing.
 */
#include "program/wizard/JEXWelcome.h"

#include "Common/RecordTrace.h"
#include "program/wizard/DialogResources.h"

namespace wizard {
namespace {

constexpr uint32_t kFirstText = 1009;
constexpr uint32_t kSecondText = 1010;
constexpr uint32_t kContinueButton = 1045;

}  // namespace

bool JEXWelcome::onInitDialog() {
  RecordTrace trace(logGUIMode, [] { return L"JEXWelcome::OnInitDialog(): "; });
  trace.logMessage(L"Open");
  initializeFrame();
  setItemString(control::kText1, kFirstText);
  setItemString(control::kText2, kSecondText);
  setItemString(control::kConfirmButton, kContinueButton);
  return true;
}

void JEXWelcome::onOK() {
  RecordTrace trace(logGUIMode, [] { return L"JEXWelcome::OnOK(): "; });
  trace.logMessage(L"Closed");
  endDialog(ui::kResultOk);
}

void JEXWelcome::onClose() {
  RecordTrace trace(logGUIMode, [] { return L"JEXWelcome::OnClose(): "; });
  trace.logMessage(L"Closed - close button");
  // The closed result is set first; the close is then passed on to the base dialog handler.
  endDialog(ui::kResultClosed);
  JEXDialog::onClose();
}

}  // namespace wizard
