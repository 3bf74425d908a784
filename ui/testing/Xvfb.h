#pragma once
// For tests of the desktop backend: a private X server (Xvfb) on the first free display from :90
// to :120, listening on its local socket only, made the process's DISPLAY until it is stopped.
// Several test processes may start one at the same time: a server that lost the race for a
// display number exits, and the next number is tried.
#include <sys/types.h>

#include <string>

#include "testing/ScopedEnvironment.h"

namespace ui::testing {

class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":<n>", or empty when no server could be started.
  const std::string& display() const { return display_; }

 private:
  bool start(int number);
  void stop();

  pid_t pid_ = -1;
  std::string display_;
  jex_testing::ScopedEnvironment environment_;
};

}  // namespace ui::testing
