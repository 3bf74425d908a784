#include "NoGuiUpdateMode/Verdicts.h"

#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "Updater/UpdateCause.h"
#include "program/status/StatusMessenger.h"

namespace nogui {

Verdict verdictFor(const run::DeviceUpdateEnd& end) {
  if (end.interrupted) {
    return {L"Interrupted during the update", L"Interrupted during the update", L"the run was stopped at once"};
  }
  switch (end.result) {
    case result::kSuccess: return {L"Updated", L"Updated", L""};
    case result::kRevisionMismatch:
      return {L"Not updated: the device's revision does not accept this package; nothing was sent", L"Revision not accepted",
              L"revision not accepted"};
    case result::kCommunicationError:
      return {L"Not updated: the device did not answer; nothing was sent", L"No answer", L"did not answer"};
    default: {
      Verdict verdict{L"Failed: the update did not complete", L"Failed", causeText(end.cause, end.causeDetail)};
      if (end.updateResult != result::kUpdateFailed) verdict.line += L" (result " + std::to_wstring(end.updateResult) + L")";
      return verdict;
    }
  }
}

std::wstring causeText(int32_t cause, int32_t detail) {
  const std::wstring seconds = std::to_wstring(detail) + L" s";
  switch (cause) {
    case update_cause::kNoAnswer: return L"did not answer";
    case update_cause::kRevisionRefused: return L"revision not accepted";
    case update_cause::kBusy: return L"the device was busy";
    case update_cause::kNoReply: return L"a command got no reply";
    case update_cause::kWrongReply: return L"a command got a wrong reply";
    case update_cause::kNoRestart: return L"did not restart within FlashTimeout (" + seconds + L")";
    case update_cause::kNotBack: return L"did not come back within FlashTimeout (" + seconds + L")";
    case update_cause::kOldVersion:
      return L"still reports the old version after " + std::to_wstring(detail) + (detail == 1 ? L" try" : L" tries");
    case update_cause::kNewerVersion: return L"reports a newer version than the package";
    case update_cause::kFileNotSent:
      return detail == update_cause::kSendFileRefused ? L"the device refused the firmware file"
                                                      : L"the firmware file could not be sent";
    case update_cause::kConfiguration: return L"the package configuration is incomplete";
    case update_cause::kStoppedAnswering: return L"stopped answering after the update";
    default: return L"";
  }
}

std::wstring versionText(const std::wstring& version) { return version.empty() ? L"unknown" : version; }

std::wstring notFoundText(int32_t code) {
  switch (code) {
    case address_status::kNoPrinter: return L"no printer answers at this address";
    case address_status::kWrongPrinter: return L"the printer at this address is not a model that this package fits";
    case status_code::kNoSuchName: return L"no device of this name was found";
    default: return L"no device was found (status " + std::to_wstring(code) + L")";
  }
}

std::wstring unfitText(int32_t status) {
  switch (status) {
    case compatibility_status::kNoAnswerAtAddress:
    case compatibility_status::kNoAnswer: return L"the device does not answer";
    default: return L"the device is not a model that this package fits";
  }
}

}  // namespace nogui
