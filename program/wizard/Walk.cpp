/*
 * Drives the wizard as a loop over Step values. walk picks the first step, and next dispatches to
 * that step's method. Each method shows its dialog, logs how it closed and returns the step that
 * follows. Every way out goes through end, which stores the result and lets any running search go.
 * The UpdateRun built here, with the report as its observer, is shared by the choice, the update
 * pass and finish.
 */
#include "program/wizard/Walk.h"

#include <string>
#include <vector>

#include "Common/CmdLineOpts.h"
#include "Common/JEXOptions.h"
#include "Common/ResultCodes.h"
#include "platform/Text.h"
#include "program/InstalledVersion.h"
#include "program/wizard/JEXEula.h"
#include "program/wizard/JEXFinish.h"
#include "program/wizard/JEXSelectDevice.h"
#include "program/wizard/JEXWelcome.h"
#include "program/wizard/WizardDeviceUpdate.h"
#include "program/run/DeviceSelection.h"
#include "program/run/UpdatePass.h"

namespace wizard {

Walk::Walk(WizardContext& context, const WizardSettings& settings, RecordTrace& trace)
    : context_(context),
      options_(*context.options),
      updater_(*context.updater),
      withDevices_(settings.appMode == app_mode::kWizardWithDevices),
      trace_(trace),
      report_(context, trace, settings.appMode, settings.messenger),
      run_{options_, updater_, report_, trace} {}

int32_t Walk::walk() {
  // App mode 3 takes its devices from the command line and never runs a background search,
  // which would only talk to the printers while they are updated.
  Step step = withDevices_ ? Step::kLicence : Step::kWelcome;
  while (step != Step::kEnd) step = next(step);
  return result_;
}

Walk::Step Walk::next(Step step) {
  switch (step) {
    case Step::kWelcome: return welcome();
    case Step::kLicence: return licence();
    case Step::kChoose: return choose();
    case Step::kUpdate: return update();
    case Step::kSummary: return summary();
    case Step::kFinish: return finish();
    case Step::kEnd: break;
  }
  return Step::kEnd;
}

Walk::Step Walk::end(int32_t result) {
  stopSearch();
  result_ = result;
  return Step::kEnd;
}

void Walk::startSearch(const wchar_t* message) {
  trace_.logMessage(message);
  search_ = std::make_unique<DeviceSearch>(options_, updater_, context_);
}

Walk::Step Walk::welcome() {
  startSearch(L"Begin thread to enumerate devices");
  trace_.logMessage(L"Welcome Dialog - Open");
  // Only the close box ends the walk. Continue, or a dialog that could not be shown, both go on to
  // the licence.
  if (JEXWelcome(context_).doModal() == ui::kResultClosed) {
    trace_.logMessage(L"Welcome Dialog - Closed (close button)");
    return end(result::kSuccess);
  }
  trace_.logMessage(L"Welcome Dialog - Closed (continue button)");
  return Step::kLicence;
}

Walk::Step Walk::licence() {
  trace_.logMessage(L"Eula Dialog - Open");
  JEXEula eula(context_);
  switch (eula.doModal()) {
    case ui::kResultClosed:
      trace_.logMessage(L"Eula Dialog - Closed (close button)");
      return end(result::kSuccess);
    case ui::kResultOk:
      trace_.logMessage(L"Eula Dialog - Closed (agree button)");
      // In app mode 3 this is the first step, and choose then takes the command-line devices
      // without a dialog.
      return Step::kChoose;
    case ui::kResultCancel:
      trace_.logMessage(L"Eula Dialog - Closed (disagree button)");
      return end(result::kLicenceDeclined);
    default:
      // Nobody agreed to anything: the run fails and records nothing.
      trace_.logMessage(L"Eula Dialog - cannot be shown: " + platform::fromUtf8(eula.error()));
      // Closing or disagreeing records nothing either; this case alone reports the language
      // library as the cause.
      return end(result::kNoLanguageLibrary);
  }
}

Walk::Step Walk::choose() {
  if (withDevices_) {
    run::resolveCommandLineDevices(run_);
    return Step::kUpdate;
  }
  trace_.logMessage(L"Select Device Dialog - Open");
  JEXSelectDevice dialog(context_);
  const int shown = dialog.doModal();
  if (shown == ui::kResultOk) {
    trace_.logMessage(L"Select Device Dialog - Closed (continue button)");
    // The snapshot is taken after the dialog closes, and the chosen positions index into it. A
    // position outside it is skipped: with two devices, the selection {0, 5} keeps only the first.
    const std::vector<JEXDevice*> devices = context_.devices.snapshot();
    std::vector<const JEXDevice*> chosen;
    for (int32_t position : dialog.selection()) {
      if (position >= 0 && static_cast<size_t>(position) < devices.size()) chosen.push_back(devices[position]);
    }
    run::addChosenDevices(run_, chosen);
    return Step::kUpdate;
  }
  if (shown == ui::kResultClosed) {
    trace_.logMessage(L"Select Device Dialog - Closed (close button)");
  } else {
    // A selection that cannot be shown would be asked again without end: it ends the walk as
    // the close box does.
    trace_.logMessage(L"Select Device Dialog - cannot be shown: " + platform::fromUtf8(dialog.error()));
  }
  return end(result::kSuccess);
}

Walk::Step Walk::update() {
  WizardDeviceUpdate update(run_, context_);
  // An unreadable device ends the walk with kIndexOutOfRange, and an end by the user ends it with
  // success. Both skip the summary and record no version.
  switch (run::runUpdatePass(run_, update)) {
    case run::PassEnd::kDeviceUnreadable: return end(result::kIndexOutOfRange);
    case run::PassEnd::kEndedByUser: return end(result::kSuccess);
    case run::PassEnd::kCompleted:
    case run::PassEnd::kStopped: break;
  }
  // The summary follows unless the devices came from the command line; then the round ends and
  // finish records the version.
  if (!withDevices_) return Step::kSummary;
  endRound();
  return Step::kFinish;
}

void Walk::endRound() {
  // Clearing first starts a new generation, so a search still running publishes nothing into the
  // emptied list before it is let go.
  context_.devices.clear();
  stopSearch();
}

Walk::Step Walk::summary() {
  trace_.logMessage(L"Summary Dialog - Open");
  switch (JEXFinish(context_).doModal()) {
    case ui::kResultCancel:
      trace_.logMessage(L"Summary Dialog - Closed (CLOSE button)");
      endRound();
      return Step::kFinish;
    case ui::kResultOk:
      trace_.logMessage(L"Summary Dialog - Closed (retry button 0");
      // Retry empties the options' device list before the new round chooses, then starts a fresh
      // search for the selection dialog.
      options_.clearDeviceList();
      endRound();
      startSearch(L"Begin thread to re-enumerate devices");
      return Step::kChoose;
    case ui::kResultClosed:
      trace_.logMessage(L"Summary Dialog - Closed (close button)");
      trace_.logMessage(L"Store version in registry");
      // The close box records the version and ends with success whatever the pass gave. It
      // bypasses finish, so there is no "Updates completed!" line and the device list is not
      // emptied.
      storeInstalledVersion(&options_, context_.packageVersion);
      return end(result::kSuccess);
    default:
      // The summary could not be shown: the choice comes again, as after retry but without a
      // new search; the devices of this round leave the list, so that none is updated twice.
      options_.clearDeviceList();
      endRound();
      return Step::kChoose;
  }
}

Walk::Step Walk::finish() {
  trace_.logMessage(L"Store version in registry");
  storeInstalledVersion(&options_, context_.packageVersion);
  trace_.logMessage(L"Updates completed!");
  options_.clearDeviceList();
  // The run's final result, which is not always success. For example, it is kLastDeviceFailed when
  // the last device failed.
  return end(run_.finalResult());
}

}  // namespace wizard
