#pragma once
// One line on the standard output for each device that a run skips (not found, not compatible,
// already up to date), so that a script that asked for status lines ("-e 1") can read why:
//   Device: PRN1, Result: Failure, ErrorCode: DeviceAlreadyUpToDate
// Successful and failed updates are not reported here.
#include <cstdint>
#include <string>

// The codes whose texts the line names; any other non-zero code reads "Miscellaneous Error".
// Address statuses and the updater's compatibility statuses arrive as they are.
namespace status_code {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kBadFirmware = 1;
inline constexpr int32_t kNoPrinter = 2;
inline constexpr int32_t kWrongPrinter = 3;
inline constexpr int32_t kUpdateFailed = 4;
inline constexpr int32_t kAlreadyUpToDate = 7;
// A command-line name that matched no device.
inline constexpr int32_t kNoSuchName = 9;
}  // namespace status_code

class StatusMessenger {
 public:
  StatusMessenger();
  ~StatusMessenger();
  StatusMessenger(const StatusMessenger&) = delete;
  StatusMessenger& operator=(const StatusMessenger&) = delete;

  // Writes the line for `device` (cut at its first NUL); `failure` non-zero reads "Failure".
  // Code 0 adds no error part. When `out` is not null it receives the line as well.
  void displayStatus(std::wstring device, int32_t failure, int32_t code, std::wstring* out);
};
