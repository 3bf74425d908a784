#pragma once
// Time as the system sees it: a millisecond tick count, local wall time and sleeping.
// Every wait of the system goes through the process's clock, so tests can run
// minutes of device time in milliseconds under a fake one.
#include <cstdint>

namespace platform {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
  virtual uint32_t tickCount() = 0;
  virtual LocalTime localTime() = 0;
  virtual void sleep(uint32_t milliseconds) = 0;
};

// The process's clock: the real one unless a test installed another.
Clock& clock();
// Installs a clock for the whole process; nullptr restores the real one. The clock must
// outlive its installation.
void setClock(Clock* clock);
Clock& realClock();

}  // namespace platform
