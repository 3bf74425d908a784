#pragma once
// The words in which the non-interactive mode tells how a device or an entry ended: on the
// console, in the JSON lines and in the update history alike.
#include <cstdint>
#include <string>

#include "program/run/DeviceUpdate.h"

namespace nogui {

struct Verdict {
  std::wstring line;     // the outcome line, before the elapsed time
  std::wstring outcome;  // a word or two: the JSON's and history's outcome
  std::wstring cause;    // why it failed, in a few words; empty when updated or not known
};

// How the device's update ended (DeviceUpdateEnd::result).
Verdict verdictFor(const run::DeviceUpdateEnd& end);

// The cause as the updater told it (update_cause), in a few words; empty when not known.
std::wstring causeText(int32_t cause, int32_t detail);

std::wstring versionText(const std::wstring& version);
// Why a command-line entry found no device (its address status, or status_code::kNoSuchName).
std::wstring notFoundText(int32_t code);
// Why the device that an entry named does not fit (the updater's compatibility status).
std::wstring unfitText(int32_t status);

}  // namespace nogui
