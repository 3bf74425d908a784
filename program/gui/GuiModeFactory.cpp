#include "program/gui/GuiModeFactory.h"

#include <cstdio>

IUpdateMode* createGuiMode(int32_t) {
  std::fputs("jex: the wizard (app modes 1 and 3) is not available in this build; use -m 2 to update without it.\n",
             stderr);
  return nullptr;
}
