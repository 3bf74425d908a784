#include "program/gui/Wizard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "platform/Text.h"
#include "program/InstalledVersion.h"
#include "program/gui/DialogPreview.h"
#include "program/gui/EnumerationWorker.h"
#include "program/gui/JEXEula.h"
#include "program/gui/JEXFinish.h"
#include "program/gui/JEXSelectDevice.h"
#include "program/gui/JEXWelcome.h"
#include "program/gui/LanguageSelection.h"
#include "program/gui/WizardContext.h"
#include "program/gui/WizardDeviceUpdate.h"
#include "program/gui/WizardReport.h"
#include "program/gui/WorkerThread.h"
#include "program/run/DeviceSelection.h"
#include "program/run/UpdatePass.h"
#include "ui/Gui.h"
#include "ui/ResourceModule.h"

namespace wizard {

namespace {

// The language library stays loaded, and the GUI's resource module, until the process ends.
std::vector<std::unique_ptr<ui::ResourceModule>>& loadedLanguages() {
  static std::vector<std::unique_ptr<ui::ResourceModule>> modules;
  return modules;
}

class Walk {
 public:
  Walk(WizardContext& context, const WizardSettings& settings, RecordTrace& trace)
      : context_(context),
        options_(*context.options),
        updater_(*context.updater),
        settings_(settings),
        trace_(trace),
        report_(context, trace, settings.appMode, settings.messenger),
        run_{options_, updater_, report_, trace} {}

  int32_t walk();

 private:
  enum class Selected { kChosen, kEndWalk };
  enum class SummaryEnd { kDone, kRetry, kClosed, kNone };

  void startSearch(const wchar_t* message) {
    trace_.logMessage(message);
    search_ = std::make_unique<DeviceSearch>(options_, updater_, context_);
  }
  // The search is let go, with everything it uses, when it still runs (DeviceSearch).
  void stopSearch() { search_.reset(); }
  Selected select();
  SummaryEnd summary();
  int32_t finish();

  WizardContext& context_;
  JEXOptions& options_;
  IUpdater& updater_;
  const WizardSettings& settings_;
  RecordTrace& trace_;
  WizardReport report_;
  jexrun::UpdateRun run_;
  std::unique_ptr<DeviceSearch> search_;
};

Walk::Selected Walk::select() {
  trace_.logMessage(L"Select Device Dialog - Open");
  JEXSelectDevice dialog(context_);
  const int shown = dialog.doModal();
  if (shown == ui::kResultOk) {
    trace_.logMessage(L"Select Device Dialog - Closed (continue button)");
    const std::vector<JEXDevice*> devices = context_.devices.snapshot();
    std::vector<const JEXDevice*> chosen;
    for (int32_t position : dialog.selection()) {
      if (position >= 0 && static_cast<size_t>(position) < devices.size()) chosen.push_back(devices[position]);
    }
    jexrun::addChosenDevices(run_, chosen);
    return Selected::kChosen;
  }
  if (shown == ui::kResultClosed) {
    trace_.logMessage(L"Select Device Dialog - Closed (close button)");
  } else {
    // A selection that cannot be shown would be asked again without end: it ends the walk as
    // the close box does.
    trace_.logMessage(L"Select Device Dialog - cannot be shown: " + platform::fromUtf8(dialog.error()));
  }
  return Selected::kEndWalk;
}

Walk::SummaryEnd Walk::summary() {
  trace_.logMessage(L"Summary Dialog - Open");
  switch (JEXFinish(context_).doModal()) {
    case ui::kResultCancel:
      trace_.logMessage(L"Summary Dialog - Closed (CLOSE button)");
      return SummaryEnd::kDone;
    case ui::kResultOk:
      trace_.logMessage(L"Summary Dialog - Closed (retry button 0");
      return SummaryEnd::kRetry;
    case ui::kResultClosed:
      trace_.logMessage(L"Summary Dialog - Closed (close button)");
      return SummaryEnd::kClosed;
    default:
      return SummaryEnd::kNone;
  }
}

int32_t Walk::finish() {
  trace_.logMessage(L"Store version in registry");
  storeInstalledVersion(&options_, context_.packageVersion);
  trace_.logMessage(L"Updates completed!");
  options_.clearDeviceList();
  return run_.finalResult();
}

int32_t Walk::walk() {
  const bool withDevices = settings_.appMode == app_mode::kWizardWithDevices;
  // App mode 3 takes its devices from the command line and never reads a background search,
  // which would only talk to the printers while they are updated.
  if (!withDevices) {
    startSearch(L"Begin thread to enumerate devices");
    trace_.logMessage(L"Welcome Dialog - Open");
    if (JEXWelcome(context_).doModal() == ui::kResultClosed) {
      trace_.logMessage(L"Welcome Dialog - Closed (close button)");
      stopSearch();
      return result::kSuccess;
    }
    trace_.logMessage(L"Welcome Dialog - Closed (continue button)");
  }
  trace_.logMessage(L"Eula Dialog - Open");
  JEXEula eula(context_);
  switch (eula.doModal()) {
    case ui::kResultClosed:
      trace_.logMessage(L"Eula Dialog - Closed (close button)");
      stopSearch();
      return result::kSuccess;
    case ui::kResultOk:
      trace_.logMessage(L"Eula Dialog - Closed (agree button)");
      break;
    case ui::kResultCancel:
      trace_.logMessage(L"Eula Dialog - Closed (disagree button)");
      return result::kLicenceDeclined;
    default:
      // Nobody agreed to anything: the run fails and records nothing.
      trace_.logMessage(L"Eula Dialog - cannot be shown: " + platform::fromUtf8(eula.error()));
      stopSearch();
      return result::kNoLanguageLibrary;
  }

  bool finished = false;
  bool reenumerate = false;
  for (;;) {
    if (withDevices) {
      jexrun::resolveCommandLineDevices(run_);
      finished = true;
    } else if (select() == Selected::kEndWalk) {
      stopSearch();
      return result::kSuccess;
    }
    WizardDeviceUpdate update(run_, context_);
    switch (jexrun::runUpdatePass(run_, update)) {
      case jexrun::PassEnd::kDeviceUnreadable: return result::kIndexOutOfRange;
      case jexrun::PassEnd::kEndedByUser: return result::kSuccess;
      case jexrun::PassEnd::kCompleted:
      case jexrun::PassEnd::kStopped: break;
    }
    if (!finished) {
      switch (summary()) {
        case SummaryEnd::kDone:
          finished = true;
          reenumerate = false;
          break;
        case SummaryEnd::kRetry:
          options_.clearDeviceList();
          reenumerate = true;
          break;
        case SummaryEnd::kClosed:
          trace_.logMessage(L"Store version in registry");
          storeInstalledVersion(&options_, context_.packageVersion);
          return result::kSuccess;
        case SummaryEnd::kNone:
          break;
      }
    }
    context_.devices.clear();
    stopSearch();
    if (reenumerate) startSearch(L"Begin thread to re-enumerate devices");
    if (finished) return finish();
  }
}

}  // namespace

int32_t runWizard(JEXOptions& options, IUpdater& updater, ui::Gui& gui, const WizardSettings& settings) {
  RecordTrace trace(logGUIMode, [] { return L"GuiMode::executeUpdateMode(): "; });
  trace.logMessage(L"Beginning updates...");
  options.clearDeviceList();
  // Workers that the walk lets go keep using the context until the process ends.
  auto context = std::make_unique<WizardContext>(options, updater, gui);
  updater.getPackageVersionString(&options, context->packageVersion);

  const LanguageChoice language = chooseLanguage(options.getPackagePath(), settings.language);
  context->eulaPath = language.eulaPath;
  std::string error;
  std::unique_ptr<ui::ResourceModule> module = loadLanguageLibrary(options.getCommonPath(), language, error);
  if (module == nullptr) {
    trace.logMessage(L"No language library: " + platform::fromUtf8(error));
    return result::kNoLanguageLibrary;
  }
  gui.setResourceModule(module.get());
  loadedLanguages().push_back(std::move(module));

  if (options.getDialogNum() != 0) {
    showDialogPreview(*context, options.getDialogNum());
    return result::kSuccess;
  }
  int32_t outcome = result::kSuccess;
  {
    Walk walk(*context, settings, trace);
    outcome = walk.walk();
  }
  if (abandonedWorkerRunning()) keepForAbandonedWorkers(std::shared_ptr<WizardContext>(std::move(context)));
  return outcome;
}

}  // namespace wizard
