#include "program/wizard/GuiMode.h"

#include <cstdio>
#include <string>

#include "Common/CmdLineOpts.h"
#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "platform/Text.h"
#include "platform/UserLanguage.h"
#include "program/UpdaterLoading.h"
#include "program/wizard/Wizard.h"
#include "ui/DesktopBackendLoader.h"

GuiMode::GuiMode() : appMode_(app_mode::kWizard) {
  RecordTrace trace(logGUIMode, [] { return L"GuiMode::GuiMode(): "; });
}

GuiMode::~GuiMode() {
  RecordTrace trace(logGUIMode, [] { return L"GuiMode::~GuiMode(): "; });
  gui_.reset();
  if (updater_ != nullptr && freeUpdaterLib(updater_) == 0) trace.logMessage(L"Unable to free the Updater");
}

int32_t GuiMode::initialize(JEXOptions* options) {
  RecordTrace trace(logGUIMode, [] { return L"GuiMode::initialize(): "; });
  std::string error;
  backend_ = ui::loadDesktopBackend(options->getCommonPath() + ui::kDesktopModuleName, error);
  if (backend_ == nullptr) {
    trace.logMessage(L"Unable to start the desktop: " + platform::fromUtf8(error));
    std::fputs(("jex: " + error + "; the wizard needs it (use -m 2 to update without it).\n").c_str(), stderr);
    return result::kLibraryUnavailable;
  }
  gui_ = std::make_unique<ui::Gui>(*backend_);
  int32_t status = 0;
  updater_ = makeUpdater(options, &status);
  if (updater_ == nullptr || status != 0) {
    trace.logMessage(L"Unable to make an Updater!");
    return status;
  }
  if (options->getDialogNum() == 0) {
    status = updater_->initialize(options);
    if (status != 0) {
      trace.logMessage(L"Unable to initialize the Updater!");
      return status;
    }
  }
  if (options->getErrors()) messenger_ = std::make_unique<StatusMessenger>();
  return 0;
}

int32_t GuiMode::executeUpdateMode(JEXOptions* options) {
  // The program never runs a mode whose initialize failed.
  if (updater_ == nullptr || gui_ == nullptr) return result::kLibraryUnavailable;
  wizard::WizardSettings settings;
  settings.appMode = appMode_;
  settings.messenger = messenger_.get();
  settings.language = platform::userDefaultLanguageId();
  return wizard::runWizard(*options, *updater_, *gui_, settings);
}
