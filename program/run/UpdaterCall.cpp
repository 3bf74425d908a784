#include "program/run/UpdaterCall.h"

#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"

namespace run {

namespace {

// Where the updater's progress on this thread goes, while an update runs on it.
thread_local const std::function<void(int32_t)>* progressTarget = nullptr;

void forwardProgress(int32_t percent) {
  if (progressTarget != nullptr && *progressTarget) (*progressTarget)(percent);
}

}  // namespace

int32_t updateDevice(IUpdater& updater, JEXOptions& options, int32_t index, const std::function<void(int32_t)>& progress,
                     bool skipSprCheck) {
  progressTarget = &progress;
  const int32_t result = updater.update(&options, index, forwardProgress, skipSprCheck);
  progressTarget = nullptr;
  return result;
}

UpdateCause lastUpdateCause(IUpdater& updater) {
  return {updater.passThroughA(update_cause::kLastUpdateCauseQuery), updater.passThroughB(update_cause::kLastUpdateCauseQuery)};
}

}  // namespace run
