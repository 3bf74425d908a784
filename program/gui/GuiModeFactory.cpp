#include "program/gui/GuiModeFactory.h"

IUpdateMode* createGuiMode(int32_t) { return nullptr; }
