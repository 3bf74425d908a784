#include "NoGuiUpdateMode/ProgressDisplay.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/Clock.h"

namespace nogui {

namespace {

constexpr int32_t kBarWidth = 30;

// The update calls its progress callback, a plain function, on the thread that runs it.
std::atomic<ProgressDisplay*> activeDisplay{nullptr};

std::wstring twoDigits(uint32_t value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

}  // namespace

ProgressDisplay::ProgressDisplay(Console& console)
    : console_(console), startTick_(platform::clock().tickCount()), lastDrawTick_(startTick_) {
  draw();
}

void ProgressDisplay::report(int32_t percent) {
  percent_ = std::clamp(percent, 0, 100);
  if (console_.isTerminal()) {
    if (platform::clock().tickCount() - lastDrawTick_ >= kRedrawIntervalMs) draw();
    return;
  }
  const int32_t tenth = percent_ / 10 * 10;
  if (tenth > lastTenth_) {
    lastTenth_ = tenth;
    console_.writeLine(L"  Progress: " + std::to_wstring(tenth) + L"% (" + elapsedText(elapsedMs()) + L")");
  }
}

void ProgressDisplay::finish(bool completed) {
  if (completed) {
    percent_ = 100;
    if (!console_.isTerminal() && lastTenth_ < 100) {
      lastTenth_ = 100;
      console_.writeLine(L"  Progress: 100% (" + elapsedText(elapsedMs()) + L")");
    }
  }
  // The closing state of the bar, so that what stays on the screen is true.
  if (console_.isTerminal() && percent_ != drawnPercent_) draw();
  console_.endInPlace();
}

uint32_t ProgressDisplay::elapsedMs() const { return platform::clock().tickCount() - startTick_; }

void ProgressDisplay::draw() {
  if (!console_.isTerminal()) return;
  lastDrawTick_ = platform::clock().tickCount();
  drawnPercent_ = percent_;
  const int32_t filled = percent_ * kBarWidth / 100;
  const std::wstring percentText = std::to_wstring(percent_);
  console_.drawInPlace(L"  [" + std::wstring(filled, L'#') + std::wstring(kBarWidth - filled, L'.') + L"] " +
                       std::wstring(3 - percentText.size(), L' ') + percentText + L"%  " + elapsedText(elapsedMs()));
}

std::wstring elapsedText(uint32_t milliseconds) {
  const uint32_t seconds = milliseconds / 1000;
  const uint32_t hours = seconds / 3600;
  const uint32_t minutes = seconds / 60 % 60;
  if (hours > 0) return std::to_wstring(hours) + L":" + twoDigits(minutes) + L":" + twoDigits(seconds % 60);
  return std::to_wstring(minutes) + L":" + twoDigits(seconds % 60);
}

void reportProgress(int32_t percent) {
  if (ProgressDisplay* display = activeDisplay.load()) display->report(percent);
}

ActiveProgress::ActiveProgress(ProgressDisplay& display) { activeDisplay.store(&display); }

ActiveProgress::~ActiveProgress() { activeDisplay.store(nullptr); }

}  // namespace nogui
