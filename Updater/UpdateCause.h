#pragma once
// Why the updater's last update on an updater object ended as it did, for the program to tell
// in a few words. The updater's interface has no slot for it and the library exports only its
// factory, so the program asks through the pass-through slots with a value reserved for this:
//   passThroughA(kLastUpdateCauseQuery)  the cause (update_cause)
//   passThroughB(kLastUpdateCauseQuery)  its detail (see each cause), 0 when it has none
// Every other value still goes to the communication target. An updater that does not know the
// query forwards it, and the communication library answers 0 (kUnknown).
#include <cstdint>

namespace update_cause {

// "JXC" and 1: a value that the communication library's own auxiliary calls never use.
inline constexpr int32_t kLastUpdateCauseQuery = 0x4A584301;

inline constexpr int32_t kUnknown = 0;        // no update yet, or done and confirmed
inline constexpr int32_t kNoAnswer = 1;       // did not answer at the start; nothing was sent
inline constexpr int32_t kRevisionRefused = 2;
inline constexpr int32_t kBusy = 3;           // no reply to the status probe
inline constexpr int32_t kNoReply = 4;        // a command that expects a reply got none
inline constexpr int32_t kWrongReply = 5;     // a command got an unexpected reply
inline constexpr int32_t kNoRestart = 6;      // a restart wait ended before the device restarted; detail: FlashTimeout
inline constexpr int32_t kNotBack = 7;        // not back after the last restart; detail: FlashTimeout
inline constexpr int32_t kOldVersion = 8;     // still not at the package's version; detail: the times asked
inline constexpr int32_t kNewerVersion = 9;   // reports a version newer than the package's
inline constexpr int32_t kFileNotSent = 10;   // the firmware file was refused or not delivered; detail: sendFile's result
inline constexpr int32_t kConfiguration = 11; // the package configuration lacks a value the update needs
inline constexpr int32_t kStoppedAnswering = 12; // back after its last restart, then no answer to any version question

// sendFile's result for a file that arrived whole and that the device refused.
inline constexpr int32_t kSendFileRefused = 4;

// Whether a device that ended with this cause may still come back with the new firmware.
constexpr bool mayReturnLate(int32_t cause) {
  return cause == kNoRestart || cause == kNotBack || cause == kOldVersion || cause == kStoppedAnswering;
}

// Whether the device took its firmware and restarted with it, though the update could not
// confirm the version: a device that reports the package's version later has surely taken it.
constexpr bool restartedAfterFirmware(int32_t cause) { return cause == kOldVersion || cause == kStoppedAnswering; }

}  // namespace update_cause
