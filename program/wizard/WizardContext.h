#pragma once
// What every dialog and worker of one wizard walk shares: the run's options and updater, the GUI
// the dialogs run on, the devices a search found, the device being updated and its progress, and
// the texts the dialogs show. Made by the mode for one walk; dialogs and workers only borrow it,
// and it outlives every worker that still runs (see WorkerThread.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/JEXDevice.h"
#include "program/wizard/PublishedDevices.h"

class IUpdater;
class JEXOptions;

namespace ui {
class Gui;
}

namespace wizard {

struct WizardContext {
  WizardContext(JEXOptions& runOptions, IUpdater& runUpdater, ui::Gui& runGui)
      : options(&runOptions), updater(&runUpdater), gui(&runGui) {}
  WizardContext(const WizardContext&) = delete;
  WizardContext& operator=(const WizardContext&) = delete;

  JEXOptions* options;
  IUpdater* updater;
  ui::Gui* gui;
  PublishedDevices devices;
  // Index, in the options record's device list, of the device being updated.
  int32_t currentIndex = 0;
  std::wstring packageVersion;
  // The firmware version of the device being updated, as it reported it before the update.
  std::wstring deviceVersion;
  // The device that the address dialog found last; null until then.
  JEXDevice* addedDevice = nullptr;
  // Every device the address dialog found; they live as long as the context.
  std::vector<std::unique_ptr<JEXDevice>> addedDevices;
  // Full path of the licence text; empty when the package has none.
  std::wstring eulaPath;
  // The update worker's progress, 0 to 100, read by the status dialog's timer.
  std::atomic<int32_t> updateProgress{0};
};

}  // namespace wizard
