/*
 * Sets up and runs one wizard. It empties the device list, builds the shared context, picks the
 * language and loads its library. It then either previews one dialog or walks the steps. Without a
 * library the run ends with kNoLanguageLibrary before any window opens. After the walk, the
 * context goes to the keeper of abandoned workers if one still runs; otherwise it is freed on
 * return.
 */
#include "program/wizard/Wizard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Updater/IUpdater.h"
#include "platform/Text.h"
#include "program/wizard/DialogPreview.h"
#include "program/wizard/LanguageSelection.h"
#include "program/wizard/Walk.h"
#include "program/wizard/WizardContext.h"
#include "program/wizard/WorkerThread.h"
#include "ui/Gui.h"
#include "ui/ResourceModule.h"

namespace wizard {

namespace {

// The language library stays loaded, and the GUI's resource module, until the process ends.
std::vector<std::unique_ptr<ui::ResourceModule>>& loadedLanguages() {
  // A function-local static, so the modules are destroyed only with the other statics at process
  // end.
  static std::vector<std::unique_ptr<ui::ResourceModule>> modules;
  return modules;
}

}  // namespace

int32_t runWizard(JEXOptions& options, IUpdater& updater, ui::Gui& gui, const WizardSettings& settings) {
  // The lambda gives the prefix the trace puts in front of every line the walk logs.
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
  // The error text that loadLanguageLibrary filled in goes to the trace; the wizard shows nothing.
  if (module == nullptr) {
    trace.logMessage(L"No language library: " + platform::fromUtf8(error));
    return result::kNoLanguageLibrary;
  }
  // The GUI keeps a raw pointer, and the module moves into the static list so that pointer
  // outlives this call.
  gui.setResourceModule(module.get());
  loadedLanguages().push_back(std::move(module));

  // A non-zero dialog number previews that dialog and skips the walk, so no search starts and
  // nothing is updated.
  if (options.getDialogNum() != 0) {
    showDialogPreview(*context, options.getDialogNum());
    return result::kSuccess;
  }
  int32_t outcome = result::kSuccess;
  {
    Walk walk(*context, settings, trace);
    outcome = walk.walk();
  }
  // The unique_ptr becomes shared ownership handed to the keeper. When no worker runs, the context
  // is freed as the function returns.
  if (abandonedWorkerRunning()) keepForAbandonedWorkers(std::shared_ptr<WizardContext>(std::move(context)));
  return outcome;
}

}  // namespace wizard
