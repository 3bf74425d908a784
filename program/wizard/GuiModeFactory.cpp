#include "program/wizard/GuiModeFactory.h"

#include "program/wizard/GuiMode.h"

IUpdateMode* createGuiMode(int32_t appMode) {
  auto* mode = new GuiMode();
  mode->setAppMode(appMode);
  return mode;
}
