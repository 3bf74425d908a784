#pragma once
// The program's own update mode for app modes 1 (wizard) and 3 (wizard with the devices of the
// command line), created for the given app mode. Null when it cannot be created; until the
// wizard is part of the program, that is always the case, and the standard error says so.
#include <cstdint>

class IUpdateMode;

IUpdateMode* createGuiMode(int32_t appMode);
