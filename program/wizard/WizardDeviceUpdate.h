#pragma once
// The wizard's way of updating one device of the pass: the update worker runs the update while
// the status dialog shows its progress. Closing the status window abandons the worker (it runs
// on with everything it uses, see WorkerThread.h) and ends the pass.
#include "program/run/DeviceUpdate.h"
#include "program/run/UpdateRun.h"

namespace wizard {

struct WizardContext;

class WizardDeviceUpdate final : public run::DeviceUpdate {
 public:
  WizardDeviceUpdate(run::UpdateRun& run, WizardContext& context) : run_(run), context_(context) {}

  run::DeviceUpdateEnd run(const run::PassDevice& device) override;

 private:
  run::UpdateRun& run_;
  WizardContext& context_;
};

}  // namespace wizard
