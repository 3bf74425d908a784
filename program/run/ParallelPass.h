#pragma once
// The update pass with up to N devices at once, each on a worker thread of its own with an
// updater of its own (and so a connection of its own): an updater keeps per-call state between
// its version question and its update's confirmation, so one updater is never shared between
// threads. Workers take the devices in list order; each device's turn is runDeviceTurn, as in
// the sequential pass, and the turns are counted afterwards in list order, so the run's result
// is the one the sequential pass would give. The observer hears the workers' reports one at a
// time, never two at once. A stop request lets the running devices finish and starts no other.
//
// The workers share the one options record without a lock: during the pass its list of devices
// neither grows nor shrinks, every worker reads the record's settings and paths only, and writes
// nothing but the status of the device it updates, an object of that device's own.
#include <cstdint>
#include <functional>
#include <memory>

#include "Updater/IUpdater.h"
#include "program/run/UpdatePass.h"

namespace run {

// A further updater for a worker, initialised; null when none can be made (the pass then runs
// with fewer workers). Destroyed through its slot 0 when the pass ends.
using UpdaterFactory = std::function<std::unique_ptr<IUpdater>()>;

// `workers` (1 or more) at most, and never more than the devices; the first uses run.updater.
// Each device's update runs through a DirectDeviceUpdate on its worker.
PassEnd runParallelPass(UpdateRun& run, int32_t workers, const UpdaterFactory& makeUpdater);

}  // namespace run
