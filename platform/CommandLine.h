#pragma once
// The program's arguments as wide texts, decoded with the user's locale (LC_ALL, LC_CTYPE,
// LANG) as the system's wide entry point would receive them. An argument that is not valid in
// that encoding is read as UTF-8, with U+FFFD for what is invalid there too. The process's
// own locale is left as it was.
#include <string>
#include <vector>

namespace platform {

std::vector<std::wstring> wideArguments(int argc, const char* const argv[]);

// The argument vector that started this process (element 0 the program path), decoded as
// wideArguments does, read from wherever the system keeps it: for a library that is handed
// parsed settings only and needs arguments of its own. Empty when the system cannot give it.
// Arguments that the process changed in its own memory afterwards are not seen.
std::vector<std::wstring> processArguments();

}  // namespace platform
