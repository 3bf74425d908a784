#pragma once
// The desktop backend lives in a module of its own ("GuiDesktop.so" in the common directory),
// so that only the wizard modes load the display libraries. It is loaded by full path, stays
// loaded for the rest of the process, and its one export makes the backend on the calling
// thread, which becomes the GUI thread.
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "ui/Backend.h"

namespace ui {

constexpr const wchar_t* kDesktopModuleName = L"GuiDesktop.so";
constexpr const char* kDesktopBackendFactory = "JexCreateDesktopBackend";
// The factory: the backend waiting on that clock, or null with the reason (no display) in error.
using DesktopBackendFactory = Backend* (*)(platform::Clock* clock, std::string* error);

// Null with one line that says why (the module cannot be loaded, has no factory, or there is no
// display) otherwise.
std::unique_ptr<Backend> loadDesktopBackend(const std::wstring& modulePath, std::string& error);

}  // namespace ui
