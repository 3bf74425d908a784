#include "program/GuiFramework.h"

// The dialog layer needs nothing at start-up yet: its headless backend cannot fail, and a
// desktop backend is chosen only when a dialog is first shown.
bool initializeGuiFramework() { return true; }
