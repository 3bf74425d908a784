#pragma once
// The wall-clock time of an event as the machine-readable outputs write it: UTC in ISO 8601
// with milliseconds, "2026-05-04T13:07:09.250Z", so that the texts sort in time order.
#include <string>

namespace nogui {

std::wstring timestampNow();

}  // namespace nogui
