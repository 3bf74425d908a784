/*
 * Runs one device's update on the worker thread and turns the updater's answers into the exit code
 * the pass reads. Along the way it shows whichever error dialogs the result calls for.
 * askAndDecide calls the updater once, or twice when the user accepts the SPR question.
 * updateWorker then copies the updater's last cause into the outcome. Only after that, with every
 * dialog closed, does it store 100 percent.
 */
#include "program/wizard/UpdateWorker.h"

#include <functional>

#include "Common/ResultCodes.h"
#include "program/wizard/JEXError.h"
#include "program/wizard/JEXErrorRev.h"
#include "program/wizard/JEXErrorSPR.h"
#include "program/wizard/WizardContext.h"
#include "program/run/UpdaterCall.h"

namespace wizard {

namespace {

constexpr int32_t kComplete = 100;

// The verification error dialog: give up, try again, or (shown at all) neither.
int32_t afterVerificationError(WizardContext& context) {
  // Ok means give up, and Cancel means try the device again. Any other end, such as a dialog that
  // could not be shown, gives kCommunicationError.
  switch (JEXError(context, error_code::kVerificationFailed).doModal()) {
    case ui::kResultOk: return result::kLastDeviceFailed;
    case ui::kResultCancel: return result::kTryDeviceAgain;
    default: return result::kCommunicationError;
  }
}

int32_t askAndDecide(const UpdateRequest& request, UpdateOutcome& outcome) {
  WizardContext& context = *request.context;
  // Each percent goes into the context's atomic, which the status dialog's timer reads on the GUI
  // thread.
  const std::function<void(int32_t)> progress = [&](int32_t percent) { context.updateProgress.store(percent); };
  const auto update = [&](bool skipSprCheck) {
    // Each call overwrites updateResult, so after an accepted SPR question the outcome holds the
    // second call's result.
    outcome.updateResult = run::updateDevice(*request.updater, *request.options, request.index, progress, skipSprCheck);
    return outcome.updateResult;
  };
  switch (update(false)) {
    case result::kSuccess:
      return result::kSuccess;
    case result::kSprError: {
      if (JEXErrorSPR(context).doModal() != ui::kResultOk) return result::kLastDeviceFailed;
      const int32_t again = update(true);
      // A communication error on the retry without the SPR check leads to the same verification
      // question as one on the first call.
      if (again == result::kCommunicationError) return afterVerificationError(context);
      if (again == result::kSuccess) return result::kSuccess;
      // Any other result of the retry shows the update-failed error; its answer is not read, and
      // the device fails.
      JEXError(context, error_code::kUpdateFailed).doModal();
      return result::kLastDeviceFailed;
    }
    case result::kRevisionMismatch:
      JEXErrorRev(context).doModal();
      return result::kLastDeviceFailed;
    case result::kCommunicationError:
      return afterVerificationError(context);
    default:
      // Every result not named above (for example kUpdateFailed) lands here; the dialog's answer
      // is ignored.
      JEXError(context, error_code::kUpdateFailed).doModal();
      return result::kLastDeviceFailed;
  }
}

}  // namespace

int32_t updateWorker(const UpdateRequest& request, UpdateOutcome& outcome) {
  const int32_t exitCode = askAndDecide(request, outcome);
  const run::UpdateCause cause = run::lastUpdateCause(*request.updater);
  outcome.cause = cause.cause;
  outcome.causeDetail = cause.detail;
  request.context->updateProgress.store(kComplete);
  return exitCode;
}

}  // namespace wizard
