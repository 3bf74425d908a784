#pragma once
// An animation control: opens a clip file and plays a range of its frames, repeating a number
// of times or without end. Which frame shows when is the backend's; this holds what was asked.
#include <string>

#include "ui/Control.h"

namespace ui {

constexpr int kRepeatForever = -1;
constexpr int kLastFrame = -1;

class AnimationControl final : public Control {
 public:
  using Control::Control;

  // False, and nothing open, when the file cannot be read or is not a RIFF AVI file.
  bool open(const std::wstring& path);
  void close();
  bool play(int from, int to, int repeat);
  void stop();

  bool isOpen() const { return !clip_.empty(); }
  const std::wstring& clip() const { return clip_; }
  bool playing() const { return playing_; }
  int from() const { return from_; }
  int to() const { return to_; }
  int repeat() const { return repeat_; }

 private:
  std::wstring clip_;
  bool playing_ = false;
  int from_ = 0;
  int to_ = 0;
  int repeat_ = 0;
};

}  // namespace ui
