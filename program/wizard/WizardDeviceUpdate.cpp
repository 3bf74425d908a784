/*
 * Runs one device of the update pass. It puts the device's index and old version into the context
 * for the dialogs, starts the update worker and shows the status dialog modally on this thread. It
 * then waits for the worker and turns its exit code into the DeviceUpdateEnd the pass reads. A
 * status window closed by the user marks the end as abandoned, after the worker has finished.
 */
#include "program/wizard/WizardDeviceUpdate.h"

#include <memory>

#include "Common/ResultCodes.h"
#include "program/wizard/JEXStatus.h"
#include "program/wizard/UpdateWorker.h"
#include "program/wizard/WizardContext.h"
#include "program/wizard/WorkerThread.h"

namespace wizard {

run::DeviceUpdateEnd WizardDeviceUpdate::run(const run::PassDevice& device) {
  context_.currentIndex = device.index;
  context_.deviceVersion = device.oldVersion;
  JEXStatus status(context_);
  // Shared with the worker's lambda, which captures this pointer and a copy of the request by
  // value.
  auto outcome = std::make_shared<UpdateOutcome>();
  const UpdateRequest request{&run_.options, &run_.updater, device.index, &context_};
  WorkerThread worker = WorkerThread::start([request, outcome] { return updateWorker(request, *outcome); });

  run_.trace.logMessage(L"Status Dialog - Open");
  const int shown = status.doModal();
  run_.trace.logMessage(L"Status Dialog - Closed");
  // The window ends only once the worker has reported its end.
  const int32_t exitCode = worker.wait();
  run::DeviceUpdateEnd end;
  end.updateResult = outcome->updateResult;
  end.cause = outcome->cause;
  end.causeDetail = outcome->causeDetail;
  // Both kSuccess and kCommunicationError become kSuccess, so a verification dialog ended with
  // neither button counts as updated. Only kLastDeviceFailed and kTryDeviceAgain pass through
  // unchanged.
  switch (exitCode) {
    case result::kLastDeviceFailed:
    case result::kTryDeviceAgain: end.result = exitCode; break;
    default: end.result = result::kSuccess; break;
  }
  if (shown == ui::kResultClosed) {
    run_.trace.logMessage(L"Window closed during the update, which ended first: device=" + device.device.getName() +
                          L" result=" + std::to_wstring(end.result) + L" update result=" +
                          std::to_wstring(end.updateResult));
    // The trace line above still reports the result the worker reached before this flag is set.
    end.abandoned = true;
  }
  return end;
}

}  // namespace wizard
