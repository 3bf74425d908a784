#pragma once
// The system's result codes and the process exit codes made from them. Every interface keeps
// plain int32_t results (0 is success everywhere); these names say what a number means where
// the code decides on it. Some numbers have two producers, hence two names.
#include <cstdint>

namespace result {

inline constexpr int32_t kSuccess = 0;
// Staging of the embedded packages.
inline constexpr int32_t kResourceUnavailable = 2;     // found, loaded or locked
inline constexpr int32_t kExtractorNotWritten = 3;     // size 0, or its file not created, written or closed
inline constexpr int32_t kStagingDirectoryFailed = 4;  // temporary directory, time stamp or a staging directory
inline constexpr int32_t kExtractorNotRun = 5;         // not started or not waited for
inline constexpr int32_t kExtractorTimedOut = 6;
// The GUI mode found no language library.
inline constexpr int32_t kNoLanguageLibrary = 3;
// A library, its factory or its object is missing, or the app mode selects no update mode.
inline constexpr int32_t kLibraryUnavailable = 7;
// The non-interactive mode's own options (-p, -o, -g) are invalid: the mode does not start.
inline constexpr int32_t kModeOptionsInvalid = 8;
// One device's update sequence failed.
inline constexpr int32_t kUpdateFailed = 9;
inline constexpr int32_t kSprError = 11;
inline constexpr int32_t kRevisionMismatch = 12;
inline constexpr int32_t kCommunicationError = 13;
// The last device of the update pass failed (or the pass was stopped with devices left).
inline constexpr int32_t kLastDeviceFailed = 14;
// The update worker: the user asked to try the same device again.
inline constexpr int32_t kTryDeviceAgain = 15;
inline constexpr int32_t kAlreadyUpToDate = 16;
inline constexpr int32_t kSeveralProblems = 17;
// A device named on the command line does not fit the package: addressed by network address, or not.
inline constexpr int32_t kNetworkDeviceUnfit = 18;
inline constexpr int32_t kDeviceUnfit = 19;
// A device index outside the options record's list.
inline constexpr int32_t kIndexOutOfRange = 23;
// A command-line entry matched no device: a network address, or a name.
inline constexpr int32_t kAddressNotFound = 24;
inline constexpr int32_t kNameNotFound = 25;
inline constexpr int32_t kLicenceDeclined = 32;

}  // namespace result

namespace exit_code {

inline constexpr int kSuccess = 0;
inline constexpr int kGuiFrameworkFailed = 1;
inline constexpr int kAddressNotFound = 2;
inline constexpr int kNetworkDeviceUnfit = 3;
// The update mode could not be made, initialised or released, or returned an unlisted result.
inline constexpr int kUpdateModeFailed = 4;
inline constexpr int kSprError = 5;
inline constexpr int kRevisionMismatch = 6;
inline constexpr int kAlreadyUpToDate = 7;
inline constexpr int kSeveralProblems = 8;
inline constexpr int kNameNotFound = 9;
inline constexpr int kDeviceUnfit = 10;
inline constexpr int kCommunicationError = 11;
// The largest preset exit code that the registry can give.
inline constexpr int kLargestPreset = 11;

// The exit code for an update mode's result.
constexpr int forResult(int32_t code) {
  switch (code) {
    case result::kAddressNotFound: return kAddressNotFound;
    case result::kNetworkDeviceUnfit: return kNetworkDeviceUnfit;
    case result::kSprError: return kSprError;
    case result::kRevisionMismatch: return kRevisionMismatch;
    case result::kAlreadyUpToDate: return kAlreadyUpToDate;
    case result::kSeveralProblems: return kSeveralProblems;
    case result::kNameNotFound: return kNameNotFound;
    case result::kDeviceUnfit: return kDeviceUnfit;
    case result::kCommunicationError: return kCommunicationError;
    default: return kUpdateModeFailed;
  }
}

}  // namespace exit_code
