#include "program/gui/UpdateWorker.h"

#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"
#include "program/gui/JEXError.h"
#include "program/gui/JEXErrorRev.h"
#include "program/gui/JEXErrorSPR.h"
#include "program/gui/WizardContext.h"

namespace wizard {

namespace {

constexpr int32_t kComplete = 100;

// The updater reports through a plain function on the worker's thread.
thread_local WizardContext* progressContext = nullptr;

void reportProgress(int32_t percent) {
  if (progressContext != nullptr) progressContext->updateProgress.store(percent);
}

// The verification error dialog: give up, try again, or (shown at all) neither.
int32_t afterVerificationError(WizardContext& context) {
  switch (JEXError(context, error_code::kVerificationFailed).doModal()) {
    case ui::kResultOk: return result::kLastDeviceFailed;
    case ui::kResultCancel: return result::kTryDeviceAgain;
    default: return result::kCommunicationError;
  }
}

int32_t askAndDecide(const UpdateRequest& request, UpdateOutcome& outcome) {
  WizardContext& context = *request.context;
  const auto update = [&](bool skipSprCheck) {
    outcome.updateResult = request.updater->update(request.options, request.index, reportProgress, skipSprCheck);
    return outcome.updateResult;
  };
  switch (update(false)) {
    case result::kSuccess:
      return result::kSuccess;
    case result::kSprError: {
      if (JEXErrorSPR(context).doModal() != ui::kResultOk) return result::kLastDeviceFailed;
      const int32_t again = update(true);
      if (again == result::kCommunicationError) return afterVerificationError(context);
      if (again == result::kSuccess) return result::kSuccess;
      JEXError(context, error_code::kUpdateFailed).doModal();
      return result::kLastDeviceFailed;
    }
    case result::kRevisionMismatch:
      JEXErrorRev(context).doModal();
      return result::kLastDeviceFailed;
    case result::kCommunicationError:
      return afterVerificationError(context);
    default:
      JEXError(context, error_code::kUpdateFailed).doModal();
      return result::kLastDeviceFailed;
  }
}

}  // namespace

int32_t updateWorker(const UpdateRequest& request, UpdateOutcome& outcome) {
  progressContext = request.context;
  const int32_t exitCode = askAndDecide(request, outcome);
  outcome.cause = request.updater->passThroughA(update_cause::kLastUpdateCauseQuery);
  outcome.causeDetail = request.updater->passThroughB(update_cause::kLastUpdateCauseQuery);
  reportProgress(kComplete);
  progressContext = nullptr;
  return exitCode;
}

}  // namespace wizard
