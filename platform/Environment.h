#pragma once
// Environment variables as the system reads them on Windows. Linux lacks two of the
// variables the system relies on: an unset TEMP falls back to TMPDIR, then /tmp; an unset
// ALLUSERSPROFILE falls back to /var/tmp. A variable set to the empty string counts as
// unset and failing, so the failure paths stay reachable.
#include <optional>
#include <string>

namespace platform {

// The value, with the fallbacks above; nullopt when unset (or empty) and without fallback.
std::optional<std::wstring> getEnvironmentVariable(const std::wstring& name);

// Replaces every %NAME% by its value. An unknown variable stays as written; a variable set
// to the empty string makes the whole expansion fail (nullopt).
std::optional<std::wstring> expandEnvironmentStrings(const std::wstring& text);

}  // namespace platform
