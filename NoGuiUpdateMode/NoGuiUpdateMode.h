#pragma once
// The non-interactive update mode (app mode 2): no window, a console that shows what happens,
// an exit code that tells the outcome. The program gets it from NoGuiUpdateMode.so in the common
// directory (DllGetUpdateMode) and calls initialize, then executeUpdateMode.
#include <cstdint>
#include <memory>

#include "NoGuiUpdateMode/ModeOptions.h"
#include "program/IUpdateMode.h"
#include "program/status/StatusMessenger.h"

class NoGuiUpdateMode final : public IUpdateMode {
 public:
  NoGuiUpdateMode();
  // Releases the updater (and unloads its library) and the status messenger.
  ~NoGuiUpdateMode() override;
  NoGuiUpdateMode(const NoGuiUpdateMode&) = delete;
  NoGuiUpdateMode& operator=(const NoGuiUpdateMode&) = delete;

  // Reads the mode's own options from the process's arguments (ModeOptions.h): an invalid one is
  // told on the standard error and ends with result::kModeOptionsInvalid. Then loads the updater
  // from the package directory and initialises it, as the GUI mode does: 0, or the failing code
  // (7 when there is no updater or no communication target).
  int32_t initialize(JEXOptions* options) override;
  // Runs the devices; the results are those of nogui::runNonInteractive (NoGuiUpdateMode/Run.h).
  int32_t executeUpdateMode(JEXOptions* options) override;
  IUpdater* getUpdater() override { return updater_; }

 private:
  nogui::ModeOptions modeOptions_;
  IUpdater* updater_ = nullptr;
  std::unique_ptr<StatusMessenger> messenger_;
};
