// The desktop backend module's one export.
#include <string>

#include "ui/DesktopBackendLoader.h"
#include "ui/desktop/DesktopBackend.h"

extern "C" __attribute__((visibility("default"))) ui::Backend* JexCreateDesktopBackend(platform::Clock* clock,
                                                                                      std::string* error) {
  static_assert(std::is_same_v<decltype(&JexCreateDesktopBackend), ui::DesktopBackendFactory>);
  std::string reason;
  std::unique_ptr<ui::desktop::DesktopBackend> backend = ui::desktop::DesktopBackend::open(*clock, reason);
  if (!backend && error != nullptr) *error = reason;
  return backend.release();
}
