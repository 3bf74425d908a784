#pragma once
// The wizard's walk as explicit steps: welcome, licence, choice of devices (or the command
// line's devices in app mode 3), update pass, summary, finish. Each step runs its dialog and
// names the step that follows it; the walk ends with its result when a step says kEnd. A
// background search for devices runs from the welcome (not in app mode 3) until the devices are
// chosen, and again after "retry" on the summary.
#include <cstdint>
#include <memory>

#include "Common/RecordTrace.h"
#include "program/wizard/EnumerationWorker.h"
#include "program/wizard/Wizard.h"
#include "program/wizard/WizardContext.h"
#include "program/wizard/WizardReport.h"
#include "program/run/UpdateRun.h"

namespace wizard {

class Walk {
 public:
  enum class Step { kWelcome, kLicence, kChoose, kUpdate, kSummary, kFinish, kEnd };

  Walk(WizardContext& context, const WizardSettings& settings, RecordTrace& trace);

  // From the first step to the end; the run's result.
  int32_t walk();

 private:
  // Runs `step` and gives the one that follows it; result_ holds the result once it is kEnd.
  Step next(Step step);
  Step welcome();
  Step licence();
  Step choose();
  Step update();
  Step summary();
  Step finish();
  // The walk ends here with `result`; the search, if one runs, is let go.
  Step end(int32_t result);
  // The devices of this round are done with: the next round chooses again.
  void endRound();

  void startSearch(const wchar_t* message);
  // The search is let go, with everything it uses, when it still runs (DeviceSearch).
  void stopSearch() { search_.reset(); }

  WizardContext& context_;
  JEXOptions& options_;
  IUpdater& updater_;
  const bool withDevices_;
  RecordTrace& trace_;
  WizardReport report_;
  run::UpdateRun run_;
  std::unique_ptr<DeviceSearch> search_;
  int32_t result_ = 0;
};

}  // namespace wizard
