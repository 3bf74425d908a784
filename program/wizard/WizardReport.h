#pragma once
// How the wizard shows what the run decides: the update dialog after each device that was
// updated (not after the last one in app mode 3; its close box ends the run), and the status
// lines for scripts ("-e 1") through the status messenger. Progress goes to the status dialog
// through the context, not through here.
#include "program/run/RunObserver.h"
#include "program/run/UpdateRun.h"

class StatusMessenger;

namespace wizard {

struct WizardContext;

class WizardReport final : public run::RunObserver {
 public:
  WizardReport(WizardContext& context, RecordTrace& trace, int32_t appMode, StatusMessenger* messenger)
      : context_(context), trace_(trace), appMode_(appMode), messenger_(messenger) {}

  void statusLineWanted(const std::wstring& device, int32_t code) override;
  run::PassControl deviceFinished(const run::PassDevice& device, const run::DeviceUpdateEnd& end) override;

 private:
  WizardContext& context_;
  RecordTrace& trace_;
  int32_t appMode_;
  StatusMessenger* messenger_;
};

}  // namespace wizard
