#pragma once
// The progress of one device's update on the console. On a terminal: a bar with the percentage
// and the elapsed time, redrawn in place at most once a second. Elsewhere: one line each time
// the update passes another tenth. Time comes from the process's clock.
#include <cstdint>

#include "NoGuiUpdateMode/Console.h"

namespace nogui {

class ProgressDisplay {
 public:
  static constexpr uint32_t kRedrawIntervalMs = 1000;

  // Starts at 0 % now.
  explicit ProgressDisplay(Console& console);
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  // A percentage from the update (values outside 0 to 100 are clamped).
  void report(int32_t percent);
  // The update has ended: a completed one shows 100 %. Ends the line drawn in place.
  void finish(bool completed);
  // Milliseconds since the start.
  uint32_t elapsedMs() const;

 private:
  void draw();

  Console& console_;
  uint32_t startTick_;
  uint32_t lastDrawTick_;
  int32_t percent_ = 0;
  int32_t drawnPercent_ = -1;
  int32_t lastTenth_ = 0;
};

// "m:ss", or "h:mm:ss" from an hour on.
std::wstring elapsedText(uint32_t milliseconds);

// The callback handed to IUpdater::update: forwards to the display set for the current update.
void reportProgress(int32_t percent);

// Makes `display` the one that reportProgress feeds, for one scope.
class ActiveProgress {
 public:
  explicit ActiveProgress(ProgressDisplay& display);
  ~ActiveProgress();
  ActiveProgress(const ActiveProgress&) = delete;
  ActiveProgress& operator=(const ActiveProgress&) = delete;
};

}  // namespace nogui
