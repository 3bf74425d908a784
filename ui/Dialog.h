#pragma once
// The base of every dialog: made from a template of the GUI's resource module, run modally (from
// any thread) or modelessly, ended with a result. Derived dialogs override the handlers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/Canvas.h"
#include "ui/Window.h"

namespace ui {

class Gui;

// Commands and modal results.
constexpr uint32_t kIdOk = 1;      // the confirming button, the default button's key
constexpr uint32_t kIdCancel = 2;  // the second button, the cancel key
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
constexpr int kResultClosed = 8;   // the window was closed through its title bar
constexpr int kResultFailed = -1;  // the dialog could not be shown

enum class ListNotification { Click };

class Dialog {
 public:
  Dialog(Gui& gui, uint16_t templateId);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Runs the dialog until it ends and returns its result, or kResultFailed when its template
  // cannot be loaded or laid out (error() says why). From a thread other than the GUI thread the
  // dialog runs on the GUI thread and the caller waits for it.
  int doModal();
  // Modeless: makes the window and runs the initialisation on the GUI thread; the window shows
  // when its template says so or when show() is called. False as doModal fails.
  bool create();
  void show(bool visible);
  // Ends the dialog's window (its destruction handler runs first); nothing when there is none.
  void destroy();
  // The first call fixes the result; the modal run ends and the window hides.
  void endDialog(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }

  Gui& gui() const { return gui_; }
  uint16_t templateId() const { return templateId_; }
  Window* window() const { return window_.get(); }
  const std::string& error() const { return error_; }

  // Shorthands on the window's controls; nothing when the dialog has no window or no such control.
  Control* item(uint32_t id) const;
  void setItemText(uint32_t id, std::wstring text);
  void enableItem(uint32_t id, bool enabled);
  void showItem(uint32_t id, bool visible);
  void setItemFont(uint32_t id, const LogicalFont& font);
  // The resource module's string, empty when it has none.
  std::wstring loadString(uint32_t id) const;
  void setTitle(std::wstring title);

  // Timers through the process's clock; setting an identifier again restarts it.
  void setTimer(uint32_t id, uint32_t periodMs);
  void killTimer(uint32_t id);
  // One timer message now, before returning.
  void sendTimer(uint32_t id) { onTimer(id); }

  // Entry points for the window (the user's input, paint cycles) and the GUI's timers.
  void dispatchCommand(uint32_t id) { onCommand(id); }
  void dispatchNotify(uint32_t id, ListNotification code) { onNotify(id, code); }
  void dispatchClose() { onClose(); }
  void dispatchTimer(uint32_t id) { onTimer(id); }
  bool dispatchEraseBackground(Canvas& canvas) { return onEraseBackground(canvas); }
  void dispatchPaint(Canvas& canvas) { onPaint(canvas); }
  std::optional<Color> dispatchControlColor(const Control& control) { return onControlColor(control); }

 protected:
  // After the window and its controls exist. True lets the framework focus the first tab stop;
  // false says the handler set the focus itself.
  virtual bool onInitDialog() { return true; }
  virtual void onOK() { endDialog(kResultOk); }
  // The cancel command: control 2, the cancel key, and by default the close box.
  virtual void onCancel() { endDialog(kResultCancel); }
  // The title bar's close box; by default the cancel command.
  virtual void onClose() { onCommand(kIdCancel); }
  // A button; 1 and 2 go to onOK and onCancel.
  virtual void onCommand(uint32_t id);
  virtual void onNotify(uint32_t, ListNotification) {}
  virtual void onTimer(uint32_t) {}
  // True when the handler painted the whole background.
  virtual bool onEraseBackground(Canvas&) { return false; }
  // The background behind a control; none leaves the backend's.
  virtual std::optional<Color> onControlColor(const Control&) { return std::nullopt; }
  virtual void onPaint(Canvas&) {}
  // Before the window goes, while it and its controls still exist.
  virtual void onDestroy() {}

 private:
  bool makeWindow();
  int runModal();
  void destroyWindow();

  Gui& gui_;
  uint16_t templateId_;
  std::unique_ptr<Window> window_;
  bool ended_ = false;
  int result_ = 0;
  std::string error_;
};

}  // namespace ui
