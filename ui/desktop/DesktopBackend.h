#pragma once
// The desktop backend on FLTK 1.3 and X11: real top-level windows, the user's mouse and keys,
// and FLTK's event loop as the framework's wait. Text is measured with FreeType on the same
// font files that FLTK draws with (through fontconfig), so dialogs lay out exactly as they do
// headless. A new window shows over the window it opens from, else where the wizard's previous
// step stood (minimised when that was), else centred when its template asks; its class names
// the program.
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "ui/Backend.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/desktop/DesktopWindow.h"
#include "ui/desktop/FltkFonts.h"

namespace ui::desktop {

class DesktopBackend final : public Backend {
 public:
  // Opens the display named by DISPLAY on the calling thread, which becomes the GUI thread.
  // Null with the reason when there is none.
  static std::unique_ptr<DesktopBackend> open(platform::Clock& clock, std::string& error);
  ~DesktopBackend() override;

  std::unique_ptr<WindowPeer> attach(Window& window) override;
  FontMetrics& fontMetrics() override { return metrics_; }
  // None: the window manager puts its frame around the client area the dialog asks for.
  FrameInsets frameInsets(uint32_t, uint32_t, bool) override { return FrameInsets{}; }
  void waitForEvents(std::optional<uint32_t> deadlineTick) override;
  void wake() override;

 private:
  explicit DesktopBackend(platform::Clock& clock);
  static int dialogKeys(int event);

  platform::Clock& clock_;
  FreeTypeFontMetrics metrics_;
  FltkFonts fonts_;
  StepPlace lastStep_;
};

}  // namespace ui::desktop
