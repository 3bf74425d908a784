#pragma once
// The wall-clock time of an event as machine-readable outputs and records write it: UTC in ISO
// 8601 with milliseconds, "2026-05-04T13:07:09.250Z", so that the texts sort in time order.
// Not for measuring waits: those go through the process's Clock.
#include <string>

namespace platform {

std::wstring utcTimestampNow();

}  // namespace platform
