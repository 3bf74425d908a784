#include "NoGuiUpdateMode/Verdicts.h"

#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "program/gui/StatusMessenger.h"

namespace nogui {

Verdict verdictFor(const jexrun::DeviceUpdateEnd& end) {
  switch (end.result) {
    case result::kSuccess: return {L"Updated", L"Updated"};
    case result::kRevisionMismatch:
      return {L"Not updated: the device's revision does not accept this package; nothing was sent", L"Revision not accepted"};
    case result::kCommunicationError: return {L"Not updated: the device did not answer; nothing was sent", L"No answer"};
    default: {
      Verdict verdict{L"Failed: the update did not complete", L"Failed"};
      if (end.updateResult != result::kUpdateFailed) verdict.line += L" (result " + std::to_wstring(end.updateResult) + L")";
      return verdict;
    }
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
