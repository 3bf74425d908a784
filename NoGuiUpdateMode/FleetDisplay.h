#pragma once
// The console while several devices are updated at once. On a terminal: one line per running
// device (name, phase, bar, percentage, elapsed time) kept at the bottom and redrawn in place at
// most once a second; what happens to a device (start, outcome) scrolls above those lines. In a
// pipe or file: one line per event, the device's name first, and a progress line each time a
// device passes another tenth. Calls come one at a time; time comes from the process's clock.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "NoGuiUpdateMode/Console.h"

namespace nogui {

class FleetDisplay {
 public:
  static constexpr uint32_t kRedrawIntervalMs = 1000;

  explicit FleetDisplay(Console& console) : console_(console) {}
  FleetDisplay(const FleetDisplay&) = delete;
  FleetDisplay& operator=(const FleetDisplay&) = delete;

  // Device `index` (its position in the run's list) starts; `text` tells how it stands.
  void started(int32_t index, const std::wstring& name, const std::wstring& text);
  void progress(int32_t index, int32_t percent);
  // The device's update ended: its line leaves the running ones and the text made from the
  // milliseconds since it started is told. Returns those milliseconds.
  uint32_t finished(int32_t index, const std::function<std::wstring(uint32_t)>& text);
  // Something about a device that is not running.
  void tell(const std::wstring& name, const std::wstring& text);

 private:
  struct Running {
    std::wstring name;
    uint32_t startTick = 0;
    int32_t percent = 0;
    int32_t lastTenth = 0;
  };

  void draw();
  static std::wstring row(const Running& device, uint32_t now);

  Console& console_;
  std::map<int32_t, Running> running_;
  uint32_t lastDrawTick_ = 0;
};

}  // namespace nogui
