#pragma once
// "jex -h" (also "--help" and "-?" as the first argument): a short usage on the standard output,
// before anything is read, staged or logged.
#include <cstdint>

// True when the command line asks for the usage.
bool asksForUsage(int32_t argc, const wchar_t* const argv[]);

void printUsage();
