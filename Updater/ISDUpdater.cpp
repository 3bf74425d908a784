#include "Updater/ISDUpdater.h"

#include <new>

#include "Common/JEXOptions.h"
#include "Updater/NoComTarget.h"
#include "Updater/UpdateCause.h"
#include "Updater/UpdaterTrace.h"

ISDUpdater::ISDUpdater() { UpdaterTrace trace(L"ISDUpdater::ISDUpdater(): "); }

ISDUpdater::ISDUpdater(IComTarget* target) : comTarget_(target) {
  UpdaterTrace trace(L"ISDUpdater::ISDUpdater(): ");
}

ISDUpdater::~ISDUpdater() {
  UpdaterTrace trace(L"ISDUpdater::~ISDUpdater(): ");
  delete comTarget_;
}

IComTarget& ISDUpdater::target() {
  static NoComTarget none;
  return comTarget_ != nullptr ? *comTarget_ : none;
}

int32_t ISDUpdater::initialize(JEXOptions* options) {
  UpdaterTrace trace(L"ISDUpdater::initialize(): ");
  options->setStatus(0);
  int32_t status = 0;
  // A second initialize replaces the target; the first one is released rather than leaked.
  delete comTarget_;
  comTarget_ = IComTarget::makeComTarget(options, &status);
  return status;
}

DevicePointerArray* ISDUpdater::createDeviceList(DevicePointerArray** list) {
  *list = new (std::nothrow) DevicePointerArray();
  return *list;
}

void ISDUpdater::destroyDeviceList(DevicePointerArray** list) {
  if (*list == nullptr) return;
  for (JEXDevice* device : **list) delete device;
  delete *list;
}

void ISDUpdater::reserved(int32_t, int32_t) {}

int32_t ISDUpdater::passThroughA(int32_t value) {
  if (value == update_cause::kLastUpdateCauseQuery) return lastCause_.load();
  return target().auxiliaryA(value);
}

int32_t ISDUpdater::passThroughB(int32_t value) {
  if (value == update_cause::kLastUpdateCauseQuery) return lastCauseDetail_.load();
  return target().auxiliaryB(value);
}
