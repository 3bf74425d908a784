#pragma once
// Package and device firmware versions are compared by the release date and tie-break text that
// each component carries at fixed positions, never as numbers.
#include <string>
#include <vector>

// The package's panel value in the device's shape: when its last "." is at index 2, the
// character at index 9 becomes "." and the one at index 12 goes (each only where it exists).
std::wstring packagePanelVersion(std::wstring value);

// The compared form: the text up to its first "_" and one character more removed (no "_": its
// first character), every "." turned into "_", split at "|" (an empty text has no part).
std::vector<std::wstring> normalizedParts(const std::wstring& version);

enum class VersionOutcome {
  DeviceBlank,       // no device version: package newer
  PartCountsDiffer,  // package newer
  Equal,             // the AIO parts are the same text
  PackageNewer,
  DeviceNewer,
  TooShort,          // a part lacks a field the comparison reads: package newer
};

VersionOutcome compareVersions(const std::wstring& packageVersion, const std::wstring& deviceVersion);

// True for every outcome that offers the update.
bool isPackageNewer(VersionOutcome outcome);
