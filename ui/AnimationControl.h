#pragma once
// An animation control: opens a clip file, keeps its decoded frames, and plays a range of them,
// repeating a number of times or without end. Which frame shows when is the backend's; this
// holds what was asked and the pace.
#include <chrono>
#include <string>
#include <vector>

#include "ui/AviClip.h"
#include "ui/Control.h"

namespace ui {

constexpr int kRepeatForever = -1;
constexpr int kLastFrame = -1;
// The shortest time a frame shows, 100 frames a second: faster shows a person nothing more, and a
// clip asking for less (0 in a damaged header) would be redrawn without pause, keeping a core
// busy for as long as the dialog is open. Slower clips keep their own pace.
constexpr std::chrono::microseconds kMinFrameInterval{10000};

class AnimationControl final : public Control {
 public:
  using Control::Control;

  // False, and nothing open, with the reason in `error` naming the file, when the file cannot be
  // read or is not a clip the AVI reader takes (within its bounds).
  bool open(const std::wstring& path, std::string& error);
  void close();
  bool play(int from, int to, int repeat);
  void stop();

  bool isOpen() const { return !clip_.empty(); }
  const std::wstring& clip() const { return clip_; }
  const std::vector<Bitmap>& frames() const { return decoded_.frames; }
  std::chrono::microseconds frameInterval() const;
  bool playing() const { return playing_; }
  int from() const { return from_; }
  int to() const { return to_; }
  int repeat() const { return repeat_; }

 private:
  std::wstring clip_;
  AviClip decoded_;
  bool playing_ = false;
  int from_ = 0;
  int to_ = 0;
  int repeat_ = 0;
};

}  // namespace ui
