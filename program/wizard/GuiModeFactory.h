#pragma once
// The program's own update mode for app modes 1 (wizard) and 3 (wizard with the devices of the
// command line), created for the given app mode.
#include <cstdint>

class IUpdateMode;

IUpdateMode* createGuiMode(int32_t appMode);
