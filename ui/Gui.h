#pragma once
// The GUI thread's side of the framework: its backend, the resource module that templates and
// strings come from, the message loop with its timers, and the queue through which other
// threads have work (their modal dialogs above all) done on the GUI thread.
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ui/Backend.h"

namespace ui {

class ResourceModule;
class Window;

class Gui {
 public:
  // The constructing thread becomes the GUI thread.
  explicit Gui(Backend& backend);
  // Work still queued is dropped; a thread waiting for a dialog gets kResultFailed.
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  Backend& backend() const { return backend_; }
  // Every later template and string lookup goes to this module (not owned; it stays loaded).
  void setResourceModule(const ResourceModule* module) { resources_ = module; }
  const ResourceModule* resources() const { return resources_; }

  bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }
  // From any thread: runs the task on the GUI thread in its message loop.
  void post(std::function<void()> task);
  // GUI thread: runs queued work, due timers and the backend's input until done() holds.
  // Loops nest: a loop run from a handler serves every window and timer of the thread.
  void runUntil(const std::function<bool()>& done);

  void setTimer(Window& window, uint32_t id, uint32_t periodMs);
  void killTimer(Window& window, uint32_t id);
  void dropTimers(Window& window);

 private:
  struct Timer {
    Window* window;
    uint32_t id;
    uint32_t period;
    uint32_t due;
  };
  bool runOnePosted();
  bool fireOneDueTimer();
  std::optional<uint32_t> nextDue() const;

  Backend& backend_;
  const ResourceModule* resources_ = nullptr;
  std::thread::id guiThread_;
  std::mutex lock_;
  std::deque<std::function<void()>> posted_;
  std::vector<Timer> timers_;
};

}  // namespace ui
