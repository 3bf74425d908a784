#pragma once
// The program's console window. A terminal on Linux cannot be hidden by the program that runs
// in it, so hiding is a no-op; it stays a call so the program's start-up reads as on any system.
namespace platform {

void hideConsoleWindow();

// Whether the process's standard output is a terminal (a console), not a pipe or a file.
bool standardOutputIsTerminal();

}  // namespace platform
