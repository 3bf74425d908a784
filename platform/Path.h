#pragma once
// Paths as the system writes them: parts joined by the separator, "/" on Linux. A directory in
// the options record ends in the separator, so that a file name can follow it directly.
#include <string>

namespace platform {

extern const wchar_t kPathSeparator[];

// `directory`, the separator, then `name`. Exactly one separator is added, also when
// `directory` already ends in one: the result shows the parts as they were given.
std::wstring joinPath(const std::wstring& directory, const std::wstring& name);

}  // namespace platform
