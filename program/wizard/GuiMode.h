#pragma once
// The interactive update mode (app modes 1 and 3): the wizard on the desktop. It is built into the
// program; initialize loads the desktop backend (GuiDesktop.so in the common directory) and the
// updater, executeUpdateMode runs the wizard (Wizard.h) on the calling thread.
#include <cstdint>
#include <memory>

#include "program/IUpdateMode.h"
#include "program/status/StatusMessenger.h"
#include "ui/Backend.h"
#include "ui/Gui.h"

class GuiMode final : public IUpdateMode {
 public:
  GuiMode();
  // Releases the updater (and unloads its library) and the status messenger.
  ~GuiMode() override;
  GuiMode(const GuiMode&) = delete;
  GuiMode& operator=(const GuiMode&) = delete;

  int32_t setAppMode(int32_t appMode) {
    appMode_ = appMode;
    return 0;
  }
  // 0, or: result::kLibraryUnavailable when there is no display or no desktop backend (one line
  // on the standard error says which), or the updater's failing code.
  int32_t initialize(JEXOptions* options) override;
  int32_t executeUpdateMode(JEXOptions* options) override;
  IUpdater* getUpdater() override { return updater_; }

 private:
  IUpdater* updater_ = nullptr;
  std::unique_ptr<StatusMessenger> messenger_;
  int32_t appMode_;
  std::unique_ptr<ui::Backend> backend_;
  std::unique_ptr<ui::Gui> gui_;
};
