#include "program/gui/GuiModeFactory.h"

#include "program/gui/GuiMode.h"

IUpdateMode* createGuiMode(int32_t appMode) {
  auto* mode = new GuiMode();
  mode->setAppMode(appMode);
  return mode;
}
