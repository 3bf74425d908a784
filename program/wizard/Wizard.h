#pragma once
// The wizard's run: the language and licence, then (or a dialog preview instead) the walk of
// welcome, licence, device selection (or the command line's devices in app mode 3), update pass
// and summary, with a background search for devices. Returns the run's result: 0, 3 (no language
// library), 14, 16, 17, 18, 19, 23, 24, 25 or 32, as the run library and the walk decide.
#include <cstdint>

#include "Common/CmdLineOpts.h"
#include "platform/UserLanguage.h"

class IUpdater;
class JEXOptions;
class StatusMessenger;

namespace ui {
class Gui;
}

namespace wizard {

struct WizardSettings {
  int32_t appMode = app_mode::kWizard;
  // Status lines for scripts ("-e 1"); null when not asked for.
  StatusMessenger* messenger = nullptr;
  platform::LanguageId language = platform::kEnglishUnitedStates;
};

// On the GUI's thread. The updater is initialised unless the run previews a dialog.
int32_t runWizard(JEXOptions& options, IUpdater& updater, ui::Gui& gui, const WizardSettings& settings);

}  // namespace wizard
