#pragma once
// What the dialog framework asks of a backend. The framework keeps every window's and every
// control's state (texts, states, rectangles, fonts, list contents) and runs the message loop and
// the timers; a backend shows that state and feeds the user's input back. Two backends: the
// headless one (always linked, for tests: no display, input scripted by control identifier) and
// the desktop one (a module of its own, loaded by full path when a wizard mode starts).
//
// All calls come on the GUI thread except wake().
//
// Input goes back through the window's methods (Window::click, type, clickListItem, pressKey,
// requestClose, setMinimized) and painting through Window::paint and Window::controlBackground.
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/Control.h"
#include "ui/Font.h"

namespace ui {

class Window;

// The non-client parts of a top-level window (border, caption, menu bar), in pixels.
struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class WindowChange { Title, Geometry, Visibility, Font, Focus };

// The backend's side of one top-level window; made by Backend::attach, destroyed with the window.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual void windowChanged(WindowChange change) = 0;
  // A control made after the window (an animation control, for example).
  virtual void controlAdded(Control& control) = 0;
  virtual void controlChanged(Control& control, ControlChange change) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // A new window, still hidden, with the controls of its template already in it.
  virtual std::unique_ptr<WindowPeer> attach(Window& window) = 0;
  // The measurement that lays dialogs out; the same font file and size must give the same
  // numbers in every backend.
  virtual FontMetrics& fontMetrics() = 0;
  // The frame a window of these template styles gets around its client area.
  virtual FrameInsets frameInsets(uint32_t style, uint32_t exStyle, bool hasMenu) = 0;
  // Waits for input, for wake(), or until the clock's tick count reaches deadlineTick (none:
  // no timer is due), and passes the input that came to the windows. May return early.
  virtual void waitForEvents(std::optional<uint32_t> deadlineTick) = 0;
  // From any thread: makes a waitForEvents that runs now, or the next one, return at once.
  virtual void wake() = 0;
};

}  // namespace ui
