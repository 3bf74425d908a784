#include "ui/AnimationControl.h"

#include <algorithm>

namespace ui {

bool AnimationControl::open(const std::wstring& path, std::string& error) {
  close();
  AviClip decoded;
  if (!loadAviFile(path, decoded, error)) return false;
  clip_ = path;
  decoded_ = std::move(decoded);
  changed(ControlChange::Content);
  return true;
}

void AnimationControl::close() {
  clip_.clear();
  decoded_ = AviClip{};
  playing_ = false;
  changed(ControlChange::Content);
}

std::chrono::microseconds AnimationControl::frameInterval() const {
  return std::max(std::chrono::microseconds{decoded_.frameMicroseconds}, kMinFrameInterval);
}

bool AnimationControl::play(int from, int to, int repeat) {
  if (!isOpen()) return false;
  from_ = from;
  to_ = to;
  repeat_ = repeat;
  playing_ = true;
  changed(ControlChange::Content);
  return true;
}

void AnimationControl::stop() {
  playing_ = false;
  changed(ControlChange::Content);
}

}  // namespace ui
