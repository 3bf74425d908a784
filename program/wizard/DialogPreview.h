#pragma once
// The dialog preview that "-dialog <n>" asks for: one dialog shown with the run's context, its
// result ignored. 1 welcome, 2 licence, 3 device selection, 4 address, 5 status (modeless, kept
// 30 seconds of the clock), 6 update (not the last device), 7 summary, 8 to 11 the error dialog
// with codes 1 to 4, 12 SPR question, 13 revision mismatch with sample versions, 14 the error
// dialog with the verification code; any other number shows nothing.
#include <cstdint>

namespace wizard {

struct WizardContext;

namespace preview {
inline constexpr int32_t kWelcome = 1;
inline constexpr int32_t kEula = 2;
inline constexpr int32_t kSelectDevice = 3;
inline constexpr int32_t kSelectIp = 4;
inline constexpr int32_t kStatus = 5;
inline constexpr int32_t kUpdate = 6;
inline constexpr int32_t kFinish = 7;
inline constexpr int32_t kErrorPreview = 8;
inline constexpr int32_t kErrorNoPrinter = 9;
inline constexpr int32_t kErrorWrongPrinter = 10;
inline constexpr int32_t kErrorUpdateFailed = 11;
inline constexpr int32_t kErrorSpr = 12;
inline constexpr int32_t kErrorRev = 13;
inline constexpr int32_t kErrorVerification = 14;
}  // namespace preview

void showDialogPreview(WizardContext& context, int32_t dialogNumber);

}  // namespace wizard
