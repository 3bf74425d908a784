/*
 * Gives the run library the wizard's answers. Status lines go to the messenger when one is set.
 * After each device that succeeded, the update dialog decides whether the pass goes on.
 */
#include "program/wizard/WizardReport.h"

#include "Common/CmdLineOpts.h"
#include "Common/ResultCodes.h"
#include "program/wizard/JEXUpdate.h"
#include "program/status/StatusMessenger.h"

namespace wizard {

namespace {
// Every status line written from here reports failure, with the code the run passes in.
constexpr int32_t kFailure = 1;
}

void WizardReport::statusLineWanted(const std::wstring& device, int32_t code) {
  if (messenger_ != nullptr) messenger_->displayStatus(device, kFailure, code, nullptr);
}

run::PassControl WizardReport::deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) {
  // A device that failed, or is to be tried again, shows no update dialog.
  if (end.result != result::kSuccess) return run::PassControl::kContinue;
  if (appMode_ == app_mode::kWizardWithDevices && device.last()) return run::PassControl::kContinue;
  trace_.logMessage(L"Update Dialog - Open");
  switch (JEXUpdate(context_, device.last()).doModal()) {
    case ui::kResultCancel: trace_.logMessage(L"Update Dialog - Closed "); break;
    case ui::kResultOk: trace_.logMessage(L"Update Dialog - Closed (continue button)"); break;
    case ui::kResultClosed:
      trace_.logMessage(L"Update Dialog - Closed (close button)");
      // Only the close box ends the run. Continue, cancel and a dialog that could not be shown all
      // let the pass go on.
      return run::PassControl::kEndRun;
    default: break;
  }
  return run::PassControl::kContinue;
}

}  // namespace wizard
