#include "program/wizard/EnumerationWorker.h"

#include <memory>

#include "Updater/IUpdater.h"
#include "program/wizard/WizardContext.h"

namespace wizard {

int32_t enumerationWorker(const EnumerationRequest& request) {
  request.updater->enumerateCompatibleDevices(request.options, request.list, nullptr);
  request.context->devices.publish(request.generation, *request.list);
  return 0;
}

WorkerThread startEnumeration(const EnumerationRequest& request) {
  return WorkerThread::start([request] { return enumerationWorker(request); });
}

DeviceSearch::DeviceSearch(JEXOptions& options, IUpdater& updater, WizardContext& context) : updater_(updater) {
  updater_.createDeviceList(&list_);
  if (list_ != nullptr) {
    worker_ = startEnumeration(EnumerationRequest{list_, &options, &updater, &context, context.devices.generation()});
  }
}

DeviceSearch::~DeviceSearch() {
  if (worker_.running()) {
    worker_.abandon();
    keepForAbandonedWorkers(std::shared_ptr<void>(list_, [](void*) {}));
    return;
  }
  worker_.wait();
  if (list_ != nullptr) updater_.destroyDeviceList(&list_);
}

}  // namespace wizard
