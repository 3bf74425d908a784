#pragma once
// The search for compatible devices that runs while the user reads the first dialogs (and again
// on a retry or a re-search): the updater fills the list on a worker thread, then the whole list
// is published to the context's devices at once.
#include <cstdint>

#include "Common/JEXDevice.h"
#include "program/wizard/WorkerThread.h"

class IUpdater;
class JEXOptions;

namespace wizard {

struct WizardContext;

struct EnumerationRequest {
  DevicePointerArray* list = nullptr;  // made by the updater's createDeviceList
  JEXOptions* options = nullptr;
  IUpdater* updater = nullptr;
  WizardContext* context = nullptr;
  // The context's devices' generation when the search began (PublishedDevices.h).
  uint64_t generation = 0;
};

// Searches into the request's list and publishes it to the context, unless the context's devices
// were emptied since the search began; returns 0.
int32_t enumerationWorker(const EnumerationRequest& request);

// The worker on a thread of its own. The list, the options, the updater and the context must
// outlive it: a caller that stops waiting abandons the worker and keeps all of them.
WorkerThread startEnumeration(const EnumerationRequest& request);

// A search that the wizard runs and lets go: its list is the updater's, made here, and is
// released only once the worker has ended (never under it).
class DeviceSearch {
 public:
  DeviceSearch(JEXOptions& options, IUpdater& updater, WizardContext& context);
  // Releases the list when the worker has ended; otherwise abandons both to the process.
  ~DeviceSearch();
  DeviceSearch(const DeviceSearch&) = delete;
  DeviceSearch& operator=(const DeviceSearch&) = delete;

  bool running() const { return worker_.running(); }

 private:
  IUpdater& updater_;
  DevicePointerArray* list_ = nullptr;
  WorkerThread worker_;
};

}  // namespace wizard
