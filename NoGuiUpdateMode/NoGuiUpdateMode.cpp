#include "NoGuiUpdateMode/NoGuiUpdateMode.h"

#include <cstdio>
#include <optional>
#include <string>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/Run.h"
#include "Updater/IUpdater.h"
#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "program/UpdaterLoading.h"

NoGuiUpdateMode::NoGuiUpdateMode() {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::NoGuiUpdateMode(): "; });
}

NoGuiUpdateMode::~NoGuiUpdateMode() {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::~NoGuiUpdateMode(): "; });
  if (updater_ != nullptr && freeUpdaterLib(updater_) == 0) trace.logMessage(L"Unable to free the Updater");
}

int32_t NoGuiUpdateMode::initialize(JEXOptions* options) {
  RecordTrace trace(logNonGuiMode, [] { return L"NoGuiUpdateMode::initialize(): "; });
  std::wstring error;
  const std::optional<nogui::ModeOptions> modeOptions = nogui::readModeOptions(platform::processArguments(), error);
  const auto toStandardError = [](const std::wstring& text) {
    std::fputs(platform::toUtf8(nogui::printable(text) + L"\n").c_str(), stderr);
  };
  if (!modeOptions) {
    trace.logMessage(L"Invalid mode option: " + error);
    toStandardError(L"jex: " + error);
    return result::kModeOptionsInvalid;
  }
  modeOptions_ = *modeOptions;
  nogui::Console console(nogui::Console::standardOutputIsTerminal());
  // The standard output of "-o json" carries JSON lines only.
  const auto tell = [&](const std::wstring& text) { modeOptions_.json ? toStandardError(text) : console.writeLine(text); };
  int32_t status = 0;
  updater_ = makeUpdater(options, &status);
  if (updater_ == nullptr || status != 0) {
    trace.logMessage(L"Unable to make an Updater!");
    tell(L"Error: the updater library could not be loaded from the package directory \"" +
                      options->getPackagePath() + L"\".");
    return status;
  }
  status = updater_->initialize(options);
  if (status != 0) {
    trace.logMessage(L"Unable to initialize the Updater!");
    tell(L"Error: the updater could not load the communication library from \"" +
                      options->getCommonPath() + L"\".");
    return status;
  }
  if (options->getErrors()) messenger_ = std::make_unique<StatusMessenger>();
  return 0;
}

int32_t NoGuiUpdateMode::executeUpdateMode(JEXOptions* options) {
  // The program never runs a mode whose initialize failed; without an updater there is no run.
  if (updater_ == nullptr) return result::kLibraryUnavailable;
  nogui::Console console(nogui::Console::standardOutputIsTerminal());
  nogui::RunSettings settings;
  settings.mode = modeOptions_;
  // Each further worker gets an updater of its own, loaded and initialised as the first one.
  settings.moreUpdaters = [options]() -> std::unique_ptr<IUpdater> {
    int32_t status = 0;
    std::unique_ptr<IUpdater> updater(makeUpdater(options, &status));
    if (updater == nullptr || status != 0 || updater->initialize(options) != 0) return nullptr;
    return updater;
  };
  return nogui::runNonInteractive(*options, *updater_, console, messenger_.get(), settings);
}
