#pragma once
// How the non-interactive mode shows a whole run: the run library's reports (RunObserver) and the
// run's own moments around them. A run chooses one at its start: the console (ConsoleReport) or
// the JSON lines of "-o json" (JsonReport).
#include <cstddef>
#include <cstdint>
#include <string>

#include "NoGuiUpdateMode/ModeOptions.h"
#include "program/run/RunObserver.h"

class IUpdater;
class JEXOptions;

namespace nogui {

class RunReport : public run::RunObserver {
 public:
  // The package, its model and the run's options, before the search.
  virtual void runStarted(JEXOptions& options, const ModeOptions& mode, const std::wstring& model) = 0;
  // The search found no compatible device; the run ends with `result`.
  virtual void noDeviceFound(int32_t result) = 0;
  // The devices of the options record's list, before any update; `listOnly` for "-l 1", where
  // they are all the run shows.
  virtual void devicesFound(JEXOptions& options, IUpdater& updater, bool listOnly) = 0;
  // The devices that failed late are asked again after `waitMs` (a report may say nothing of it).
  virtual void lateCheckWaiting(size_t /*devices*/, uint32_t /*waitMs*/) {}
  // The run's end with its result; `afterUpdates` when the devices went through the update pass.
  virtual void runEnded(int32_t result, bool afterUpdates) = 0;
};

}  // namespace nogui
