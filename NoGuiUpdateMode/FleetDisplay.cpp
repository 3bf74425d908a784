#include "NoGuiUpdateMode/FleetDisplay.h"

#include <algorithm>
#include <vector>

#include "NoGuiUpdateMode/ProgressDisplay.h"
#include "platform/Clock.h"

namespace nogui {

namespace {

constexpr int32_t kBarWidth = 20;
// Running lines must not wrap, or redrawing them in place would leave pieces behind.
constexpr size_t kNameWidth = 24;
// The updater reports 99 once it finds the device at the package's version.
constexpr int32_t kConfirmingPercent = 99;

std::wstring padded(std::wstring text, size_t width) {
  if (text.size() > width) return text.substr(0, width - 1) + L"~";
  text.resize(width, L' ');
  return text;
}

}  // namespace

void FleetDisplay::started(int32_t index, const std::wstring& name, const std::wstring& text) {
  running_[index] = Running{name, platform::clock().tickCount(), 0, 0};
  console_.writeLine(name + L": " + text);
  draw();
}

void FleetDisplay::progress(int32_t index, int32_t percent) {
  auto found = running_.find(index);
  if (found == running_.end()) return;
  Running& device = found->second;
  device.percent = std::clamp(percent, 0, 100);
  if (console_.isTerminal()) {
    if (platform::clock().tickCount() - lastDrawTick_ >= kRedrawIntervalMs) draw();
    return;
  }
  const int32_t tenth = device.percent / 10 * 10;
  if (tenth > device.lastTenth) {
    device.lastTenth = tenth;
    console_.writeLine(device.name + L": progress " + std::to_wstring(tenth) + L"% (" +
                       elapsedText(platform::clock().tickCount() - device.startTick) + L")");
  }
}

uint32_t FleetDisplay::finished(int32_t index, const std::function<std::wstring(uint32_t)>& text) {
  auto found = running_.find(index);
  if (found == running_.end()) return 0;
  const uint32_t elapsed = platform::clock().tickCount() - found->second.startTick;
  const std::wstring name = found->second.name;
  running_.erase(found);
  console_.drawBlock({});
  console_.writeLine(name + L": " + text(elapsed));
  draw();
  return elapsed;
}

void FleetDisplay::tell(const std::wstring& name, const std::wstring& text) { console_.writeLine(name + L": " + text); }

void FleetDisplay::draw() {
  if (!console_.isTerminal()) return;
  const uint32_t now = platform::clock().tickCount();
  lastDrawTick_ = now;
  std::vector<std::wstring> lines;
  for (const auto& [index, device] : running_) lines.push_back(row(device, now));
  console_.drawBlock(lines);
}

std::wstring FleetDisplay::row(const Running& device, uint32_t now) {
  const wchar_t* phase = device.percent >= kConfirmingPercent ? L"confirming" : device.percent > 0 ? L"updating" : L"starting";
  const int32_t filled = device.percent * kBarWidth / 100;
  const std::wstring percentText = std::to_wstring(device.percent);
  return L"  " + padded(device.name, kNameWidth) + L" " + padded(phase, 10) + L" [" + std::wstring(filled, L'#') +
         std::wstring(kBarWidth - filled, L'.') + L"] " + std::wstring(3 - percentText.size(), L' ') + percentText +
         L"%  " + elapsedText(now - device.startTick);
}

}  // namespace nogui
