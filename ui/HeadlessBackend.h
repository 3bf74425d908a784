#pragma once
// The backend without a display, always linked: windows exist only as the framework's state.
// A test plays the user with steps: whenever a loop has nothing to do, the next step runs on the
// GUI thread (it clicks, types, selects, presses Enter or Escape, closes a window by control
// identifier through the Window). When no step is left, waiting goes through the process's
// clock until the next timer, so timers run at once under a fake clock; with no timer it waits
// for work posted from another thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/Backend.h"
#include "ui/Canvas.h"

namespace ui {

class Gui;

// The face colour a window without its own background is filled with.
constexpr Color kHeadlessFace{240, 240, 240};

class HeadlessBackend final : public Backend {
 public:
  // A step returns false while what it waits for has not happened; it is asked again later.
  using Step = std::function<bool()>;

  // Measures with the given metrics, or with FreeType and fontconfig when none is given.
  explicit HeadlessBackend(FontMetrics* metrics = nullptr);
  ~HeadlessBackend() override;

  void addStep(Step step);
  // The windows that exist, oldest first; the last visible one is where the user is.
  std::vector<Window*> windows() const { return windows_; }
  Window* topWindow() const;
  Window* findWindow(uint16_t templateId) const;

  std::unique_ptr<WindowPeer> attach(Window& window) override;
  FontMetrics& fontMetrics() override { return *metrics_; }
  // A 3-pixel border for a framed window, a 20-pixel caption, a 20-pixel menu bar.
  FrameInsets frameInsets(uint32_t style, uint32_t exStyle, bool hasMenu) override;
  void waitForEvents(std::optional<uint32_t> deadlineTick) override;
  void wake() override;

 private:
  class Peer;

  std::unique_ptr<FontMetrics> ownMetrics_;
  FontMetrics* metrics_;
  std::vector<Window*> windows_;
  std::mutex lock_;
  std::condition_variable woken_;
  bool wakePending_ = false;
  std::deque<Step> steps_;
};

// A canvas that keeps what was drawn, for tests of paint cycles.
struct DrawnBitmap {
  const Bitmap* bitmap;
  int x;
  int y;
  int width;
  int height;
};
struct FilledRect {
  Rect rect;
  Color color;
};
class RecordingCanvas final : public Canvas {
 public:
  void drawBitmap(const Bitmap& bitmap, int x, int y, int width, int height) override {
    bitmaps.push_back(DrawnBitmap{&bitmap, x, y, width, height});
  }
  void fillRect(const Rect& rect, Color color) override { fills.push_back(FilledRect{rect, color}); }

  std::vector<DrawnBitmap> bitmaps;
  std::vector<FilledRect> fills;
};

}  // namespace ui
