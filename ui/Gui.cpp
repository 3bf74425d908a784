#include "ui/Gui.h"

#include <algorithm>

#include "platform/Clock.h"
#include "ui/Dialog.h"
#include "ui/Window.h"

namespace ui {

namespace {
// Tick counts wrap at 2^32: compare through the signed distance.
bool reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }
}  // namespace

Gui::Gui(Backend& backend) : backend_(backend), guiThread_(std::this_thread::get_id()) {}

Gui::~Gui() = default;

void Gui::post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    posted_.push_back(std::move(task));
  }
  backend_.wake();
}

void Gui::runUntil(const std::function<bool()>& done) {
  while (!done()) {
    if (runOnePosted() || fireOneDueTimer()) continue;
    backend_.waitForEvents(nextDue());
  }
}

bool Gui::runOnePosted() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (posted_.empty()) return false;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  task();
  return true;
}

bool Gui::fireOneDueTimer() {
  const uint32_t now = platform::clock().tickCount();
  auto due = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (reached(now, it->due) && (due == timers_.end() || static_cast<int32_t>(it->due - due->due) < 0)) due = it;
  }
  if (due == timers_.end()) return false;
  due->due = now + due->period;
  Window* window = due->window;
  const uint32_t id = due->id;
  // The handler may set, kill or drop timers: nothing here touches the list after it.
  window->dialog().dispatchTimer(id);
  return true;
}

std::optional<uint32_t> Gui::nextDue() const {
  std::optional<uint32_t> next;
  for (const Timer& timer : timers_) {
    if (!next || static_cast<int32_t>(timer.due - *next) < 0) next = timer.due;
  }
  return next;
}

void Gui::setTimer(Window& window, uint32_t id, uint32_t periodMs) {
  const uint32_t due = platform::clock().tickCount() + periodMs;
  for (Timer& timer : timers_) {
    if (timer.window == &window && timer.id == id) {
      timer.period = periodMs;
      timer.due = due;
      return;
    }
  }
  timers_.push_back(Timer{&window, id, periodMs, due});
}

void Gui::killTimer(Window& window, uint32_t id) {
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == &window && timer.id == id; });
}

void Gui::dropTimers(Window& window) {
  std::erase_if(timers_, [&](const Timer& timer) { return timer.window == &window; });
}

}  // namespace ui
