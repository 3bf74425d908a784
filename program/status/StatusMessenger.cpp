#include "program/status/StatusMessenger.h"

#include "Common/Logger.h"
#include "Common/RecordTrace.h"
#include "Common/StandardOutput.h"
#include "platform/Text.h"

namespace {

const wchar_t* statusText(int32_t code) {
  switch (code) {
    case status_code::kBadFirmware: return L"ErrorBadFW";
    case status_code::kNoPrinter: return L"ErrorIPNoPrinter";
    case status_code::kWrongPrinter: return L"ErrorIPWrongPrinter";
    case status_code::kUpdateFailed: return L"ErrorUpdateFailed";
    case status_code::kAlreadyUpToDate: return L"DeviceAlreadyUpToDate";
    default: return L"Miscellaneous Error";
  }
}

}  // namespace

StatusMessenger::StatusMessenger() {
  RecordTrace trace(logGUIMode, [] { return L"StatusMessenger::StatusMessenger(): "; });
}

StatusMessenger::~StatusMessenger() {
  RecordTrace trace(logGUIMode, [] { return L"StatusMessenger::~StatusMessenger(): "; });
}

void StatusMessenger::displayStatus(std::wstring device, int32_t failure, int32_t code, std::wstring* out) {
  RecordTrace trace(logGUIMode, [] { return L"StatusMessenger::displayStatus(): "; });
  device.resize(device.find(L'\0') == std::wstring::npos ? device.size() : device.find(L'\0'));
  std::wstring line = L"Device: " + device + L", Result: " + (failure != 0 ? L"Failure" : L"Success");
  if (code != status_code::kNone) line += std::wstring(L", ErrorCode: ") + statusText(code);
  if (out != nullptr) *out = line;
  // The standard output carries UTF-8, as every terminal and pipe on this system expects.
  writeStandardOutput(platform::toUtf8(line) + "\n");
}
