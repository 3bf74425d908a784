#pragma once
// One run of the non-interactive mode: the run library's steps with the console as their
// observer, the listing of "-l 1", the installed-version record and the summary.
#include <cstdint>

#include "NoGuiUpdateMode/Console.h"
#include "NoGuiUpdateMode/ModeOptions.h"
#include "program/run/ParallelPass.h"

class IUpdater;
class JEXOptions;
class StatusMessenger;

namespace nogui {

struct RunSettings {
  ModeOptions mode;
  // With "-p" above 1: the updaters of the further workers.
  run::UpdaterFactory moreUpdaters;
};

// The whole of executeUpdateMode once the updater is ready. Results:
//   0   every handled device ended well (or the devices were listed)
//   12  the last device's revision does not accept the package
//   13  the last device did not answer
//   14  the last device's update failed, or Ctrl-C stopped the run before all its devices
//   16  the last device was already up to date (updates not forced)
//   17  more than one device was skipped
//   18, 19  the last "-d" entry is a device that does not fit the package (18: addressed by network address)
//   23  a device could not be read back from the options record
//   24, 25  the last "-d" entry matched no device (24: a network address); 25 also when no
//           compatible device was found at all
// `messenger` is null unless status lines for skipped devices were asked for ("-e 1").
// With "-p N" above 1 up to N devices are updated at once; the result is the same as one after
// another would give. With "-p" or "-g" given, devices that failed late are asked again at the
// end (program/run/LateReturns.h).
int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger,
                          const RunSettings& settings = {});

}  // namespace nogui
