#pragma once
// "jex --version" (as the first argument): the program's version and the firmware package it
// carries, read from the copy of the package's config.ini that jex-pack appends, before anything
// is staged or logged.
#include <cstdint>
#include <string>

// True when the command line asks for the version.
bool asksForVersion(int32_t argc, const wchar_t* const argv[]);

// The lines that --version prints for the program file at `imagePath`.
std::string versionText(const std::wstring& imagePath);

void printVersion();
