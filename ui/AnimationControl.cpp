#include "ui/AnimationControl.h"

#include <fstream>

#include "platform/Text.h"

namespace ui {

namespace {

bool isRiffAvi(const std::wstring& path) {
  std::ifstream in(platform::toUtf8(path), std::ios::binary);
  char header[12] = {};
  if (!in.read(header, sizeof header)) return false;
  return std::string(header, 4) == "RIFF" && std::string(header + 8, 4) == "AVI ";
}

}  // namespace

bool AnimationControl::open(const std::wstring& path) {
  close();
  if (!isRiffAvi(path)) return false;
  clip_ = path;
  changed(ControlChange::Content);
  return true;
}

void AnimationControl::close() {
  clip_.clear();
  playing_ = false;
  changed(ControlChange::Content);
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
