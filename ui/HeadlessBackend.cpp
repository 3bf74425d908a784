#include "ui/HeadlessBackend.h"

#include <algorithm>

#include "platform/Clock.h"
#include "ui/FreeTypeFontMetrics.h"
#include "ui/Window.h"
#include "ui/Styles.h"

namespace ui {

namespace {
constexpr int kBorder = 3;
constexpr int kCaption = 20;
constexpr int kMenuBar = 20;
}  // namespace

class HeadlessBackend::Peer final : public WindowPeer {
 public:
  Peer(HeadlessBackend& backend, Window& window) : backend_(backend), window_(window) {
    backend_.windows_.push_back(&window_);
  }
  ~Peer() override { std::erase(backend_.windows_, &window_); }
  void windowChanged(WindowChange) override {}
  void controlAdded(Control&) override {}
  void controlChanged(Control&, ControlChange) override {}

 private:
  HeadlessBackend& backend_;
  Window& window_;
};

HeadlessBackend::HeadlessBackend(FontMetrics* metrics) : metrics_(metrics) {
  if (metrics_ == nullptr) {
    ownMetrics_ = std::make_unique<FreeTypeFontMetrics>();
    metrics_ = ownMetrics_.get();
  }
}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::addStep(Step step) {
  std::lock_guard<std::mutex> guard(lock_);
  steps_.push_back(std::move(step));
}

Window* HeadlessBackend::topWindow() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->visible()) return *it;
  }
  return nullptr;
}

Window* HeadlessBackend::findWindow(uint16_t templateId) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->templateId() == templateId) return *it;
  }
  return nullptr;
}

std::unique_ptr<WindowPeer> HeadlessBackend::attach(Window& window) { return std::make_unique<Peer>(*this, window); }

FrameInsets HeadlessBackend::frameInsets(uint32_t style, uint32_t, bool hasMenu) {
  FrameInsets frame;
  if (style & (kStyleBorder | kStyleDialogFrame | kStyleThickFrame | kDialogModalFrame)) {
    frame = FrameInsets{kBorder, kBorder, kBorder, kBorder};
  }
  if ((style & kStyleCaption) == kStyleCaption) frame.top += kCaption;
  if (hasMenu) frame.top += kMenuBar;
  return frame;
}

void HeadlessBackend::waitForEvents(std::optional<uint32_t> deadlineTick) {
  Step step;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (wakePending_) {
      wakePending_ = false;
      return;
    }
    // Out of the queue while it runs: a step that opens a dialog runs that dialog's loop, which
    // must go on with the next step, not this one again.
    if (!steps_.empty()) {
      step = std::move(steps_.front());
      steps_.pop_front();
    }
  }
  if (step) {
    if (step()) return;
    std::lock_guard<std::mutex> guard(lock_);
    steps_.push_front(std::move(step));
  }
  if (deadlineTick) {
    const uint32_t now = platform::clock().tickCount();
    const int32_t remaining = static_cast<int32_t>(*deadlineTick - now);
    if (remaining > 0) platform::clock().sleep(static_cast<uint32_t>(remaining));
    return;
  }
  std::unique_lock<std::mutex> guard(lock_);
  woken_.wait(guard, [this] { return wakePending_; });
  wakePending_ = false;
}

void HeadlessBackend::wake() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    wakePending_ = true;
  }
  woken_.notify_all();
}

}  // namespace ui
