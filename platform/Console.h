#pragma once
// The program's console window. A terminal on Linux cannot be hidden by the program that runs
// in it, so hiding is a no-op; it stays a call so the program's start-up reads as on any system.
namespace platform {

void hideConsoleWindow();

}  // namespace platform
