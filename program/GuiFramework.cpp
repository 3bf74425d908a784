#include "program/GuiFramework.h"

// The dialog layer needs nothing at start-up: the wizard modes load their desktop backend when
// they initialise, and the non-interactive mode never shows a window.
bool initializeGuiFramework() { return true; }
