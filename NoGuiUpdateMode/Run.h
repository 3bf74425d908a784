#pragma once
// One run of the non-interactive mode: the state that its steps (device selection, update
// pass, listing, summary) share, and the run itself.
#include <cstdint>
#include <string>
#include <vector>

#include "Common/RecordTrace.h"
#include "NoGuiUpdateMode/Console.h"

class IUpdater;
class JEXOptions;
class StatusMessenger;

namespace nogui {

// How one device (or one "-d" entry) of the run ended, for the summary.
struct DeviceOutcome {
  std::wstring device;
  std::wstring oldVersion;
  std::wstring newVersion;
  std::wstring outcome;
};

struct Run {
  JEXOptions& options;
  IUpdater& updater;
  Console& console;
  // Null unless status lines for skipped devices were asked for ("-e 1").
  StatusMessenger* messenger;
  // The messages of executeUpdateMode go through its trace.
  RecordTrace& trace;
  std::wstring packageVersion;
  // The last handled device's result.
  int32_t result = 0;
  // Devices skipped: not found, not compatible, already up to date.
  int32_t problems = 0;
  std::vector<DeviceOutcome> outcomes;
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
int32_t runNonInteractive(JEXOptions& options, IUpdater& updater, Console& console, StatusMessenger* messenger);

}  // namespace nogui
