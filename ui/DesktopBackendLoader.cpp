#include "ui/DesktopBackendLoader.h"

#include <cerrno>

#include "platform/DynamicLibrary.h"
#include "platform/SystemError.h"
#include "platform/Text.h"

namespace ui {

std::unique_ptr<Backend> loadDesktopBackend(const std::wstring& modulePath, std::string& error) {
  const std::string path = platform::toUtf8(modulePath);
  // Loaded once and never unloaded: the backend's code and its display connection live there.
  platform::LibraryHandle library = platform::loadLibrary(modulePath);
  if (library == nullptr) {
    error = "the desktop backend " + path + " cannot be loaded: " +
            (platform::lastError() == ENOENT ? "no such file" : "a library it needs may be missing");
    return nullptr;
  }
  auto factory = reinterpret_cast<DesktopBackendFactory>(platform::findSymbol(library, kDesktopBackendFactory));
  if (factory == nullptr) {
    error = "the desktop backend " + path + " has no " + kDesktopBackendFactory;
    return nullptr;
  }
  std::string reason;
  std::unique_ptr<Backend> backend(factory(&platform::clock(), &reason));
  if (!backend) error = "the desktop backend cannot start: " + reason;
  return backend;
}

}  // namespace ui
