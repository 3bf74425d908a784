#pragma once
// The state that the steps of one run share: what they work on, where they report, and the
// result so far. Every mode makes one per run and hands it to the steps (DeviceSelection.h,
// UpdatePass.h).
#include <cstdint>
#include <functional>
#include <vector>

#include "Common/RecordTrace.h"
#include "Common/ResultCodes.h"
#include "program/run/DeviceUpdate.h"

class IUpdater;
class JEXOptions;

namespace run {

class RunObserver;

struct UpdateRun {
  JEXOptions& options;
  IUpdater& updater;
  RunObserver& observer;
  // The log lines of the steps go through the mode's trace.
  RecordTrace& trace;
  // Asked before each device of the update pass; true stops the pass there.
  std::function<bool()> stopRequested = [] { return false; };
  // The last handled device's (or command-line entry's) result.
  int32_t result = result::kSuccess;
  // Devices and entries skipped: not found, not fitting, already up to date.
  int32_t problems = 0;
  // Devices whose update failed in a way that they may still come back from with the new
  // firmware, in list order, with the process clock's tick at which their update ended.
  struct AwaitingReturn {
    PassDevice device;
    DeviceUpdateEnd end;
    uint32_t endedTick = 0;
  };
  std::vector<AwaitingReturn> awaitingReturn{};

  // The run's result: the last one, or kSeveralProblems when more than one thing was skipped.
  int32_t finalResult() const { return problems > 1 ? result::kSeveralProblems : result; }
};

}  // namespace run
