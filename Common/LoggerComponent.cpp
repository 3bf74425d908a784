#include "Common/Logger.h"

LoggerComponent logAll(L"All");
LoggerComponent logJEXInit(L"JEXInit");
LoggerComponent logGUIMode(L"GUIMode");
LoggerComponent logUpdater(L"Updater");
LoggerComponent logNonGuiMode(L"nonGuiMode");
LoggerComponent logCommInterface(L"CommInterface");
