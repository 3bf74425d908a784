#pragma once
// The updater's update of one device, as every mode calls it: the updater reports progress
// through a plain function on the thread that runs the update, carried here to `progress`; why
// the update ended is asked of the same updater object afterwards (Updater/UpdateCause.h).
#include <cstdint>
#include <functional>

class IUpdater;
class JEXOptions;

namespace run {

// The updater's result for device `index` of the options record's list.
int32_t updateDevice(IUpdater& updater, JEXOptions& options, int32_t index, const std::function<void(int32_t)>& progress,
                     bool skipSprCheck);

struct UpdateCause {
  int32_t cause = 0;   // update_cause
  int32_t detail = 0;  // its detail, 0 when it has none
};

// Why the last update on `updater` ended as it did.
UpdateCause lastUpdateCause(IUpdater& updater);

}  // namespace run
