#pragma once
// A dialog's top-level window: title, screen rectangle with its frame, font, focus, and its
// controls in creation order. It takes the user's input from the backend (or a test) by control
// identifier, does what the control itself does, and hands the rest to its dialog.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/AnimationControl.h"
#include "ui/Backend.h"
#include "ui/Canvas.h"
#include "ui/Control.h"
#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"
#include "ui/IpAddressControl.h"
#include "ui/ListView.h"
#include "ui/ProgressBar.h"
#include "ui/Styles.h"

namespace ui {

class Dialog;
class Gui;

enum class Key { Enter, Escape };

class Window {
 public:
  // Makes the window and the template's controls at the given base units, hidden, and attaches
  // the backend's peer.
  Window(Gui& gui, Dialog& dialog, uint16_t templateId, const DialogTemplate& dialogTemplate, const BaseUnits& units);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Gui& gui() const { return gui_; }
  Dialog& dialog() const { return dialog_; }
  uint16_t templateId() const { return templateId_; }
  uint32_t style() const { return style_; }
  uint32_t exStyle() const { return exStyle_; }
  bool hasMenu() const { return hasMenu_; }

  const std::wstring& title() const { return title_; }
  void setTitle(std::wstring title);

  // Screen coordinates, frame included.
  const Rect& windowRect() const { return windowRect_; }
  void move(const Rect& windowRect);
  const FrameInsets& frame() const { return frame_; }
  // From (0, 0) to the client area's size.
  Rect clientRect() const;
  Point clientToScreen(Point point) const;

  bool visible() const { return visible_; }
  void show(bool visible);
  bool minimized() const { return minimized_; }
  void setMinimized(bool minimized);

  const std::optional<LogicalFont>& font() const { return font_; }
  void setFont(const std::optional<LogicalFont>& font);

  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // The first control with this identifier, or null; the typed forms also null for another kind.
  Control* control(uint32_t id) const;
  ListView* listView(uint32_t id) const;
  ProgressBar* progressBar(uint32_t id) const;
  IpAddressControl* ipAddress(uint32_t id) const;
  AnimationControl* animation(uint32_t id) const;
  // A control made after the window, placed after the template's.
  Control& addControl(ControlKind kind, uint32_t id, uint32_t style, const Rect& rect);

  Control* focus() const { return focus_; }
  void setFocus(Control* control);
  // The first tab stop that is enabled and visible, or null.
  Control* firstTabStop() const;
  // The default push button's identifier (the first with that style), else 1.
  uint32_t defaultButtonId() const;

  // The user's input. Input to a control that is disabled or hidden is ignored, as it would be
  // on screen.
  void click(uint32_t id);
  void type(uint32_t id, const std::wstring& text);
  void clickListItem(uint32_t id, int item);
  // Enter: the focused push button, else the default button unless it is disabled or hidden.
  // Escape: the cancel command.
  void pressKey(Key key);
  // The title bar's close box.
  void requestClose();

  // One paint cycle: the dialog erases the background (else the backend's face colour is
  // filled), then paints; nothing while minimised.
  void paint(Canvas& canvas, Color face);
  // The background the dialog asks for behind a control, if any.
  std::optional<Color> controlBackground(const Control& control) const;

  void controlChanged(Control& control, ControlChange change);

 private:
  std::unique_ptr<Control> makeControl(ControlKind kind, uint32_t id, uint32_t style, uint32_t exStyle,
                                       std::wstring text, const Rect& rect);
  void windowChanged(WindowChange change);

  Gui& gui_;
  Dialog& dialog_;
  uint16_t templateId_;
  uint32_t style_;
  uint32_t exStyle_;
  bool hasMenu_;
  std::wstring title_;
  FrameInsets frame_;
  Rect windowRect_;
  bool visible_ = false;
  bool minimized_ = false;
  std::optional<LogicalFont> font_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focus_ = nullptr;
  std::unique_ptr<WindowPeer> peer_;
};

}  // namespace ui
