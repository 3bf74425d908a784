#pragma once
// The file name of a language library in its language's folder of the common directory
// ("<common>/<code>/lang.so" here): the program looks for it, the build writes it.
#include <string>

#include "platform/DynamicLibrary.h"

inline std::wstring languageLibraryName() { return std::wstring(L"lang") + platform::kLibrarySuffix; }
