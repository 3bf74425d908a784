#pragma once
// The program's arguments as wide texts, decoded with the user's locale (LC_ALL, LC_CTYPE,
// LANG) as the system's wide entry point would receive them. An argument that is not valid in
// that encoding is read as UTF-8, with U+FFFD for what is invalid there too. The process's
// own locale is left as it was.
#include <string>
#include <vector>

namespace platform {

std::vector<std::wstring> wideArguments(int argc, const char* const argv[]);

}  // namespace platform
