#pragma once
// Ctrl-C while work runs that must not stop half-way (a device in the middle of a firmware
// update). From beginInterruptHandling to endInterruptHandling:
// - the first interrupt only sets a flag, which interruptRequested reports, and writes the first
//   notice at once, to the standard output or, when asked, the standard error (when the
//   standard output carries machine-readable lines);
// - a second one writes the second notice and ends the process as the interrupt itself does
//   (on Linux: killed by SIGINT, shell status 130); unless last words were given: then they
//   run on a thread of their own, to tell what the end cuts short, and the process ends with
//   their exit code once they are done or their time is up, whichever comes first (a third
//   interrupt ends it at once, as the interrupt does);
// - a closed standard output (a broken pipe) does not end the process: writes to it fail;
// - a process that started with interrupts ignored (a background job of a script) keeps
//   ignoring them.
// Each notice starts on a line of its own when asked (a line drawn in place may be open).
// Calls interrupted by the first interrupt go on. endInterruptHandling puts back the handling
// from before; it must run before the library that called begin can be unloaded, since the
// handler is part of it. One handling at a time per process; the notices must stay valid
// until it ends.
#include <cstdint>
#include <functional>

namespace platform {

struct LastWords {
  std::function<void()> say;
  uint32_t boundMs = 0;
  int exitCode = 0;
};

void beginInterruptHandling(const char* firstNotice, const char* secondNotice, bool noticesOnNewLine,
                            bool noticesToStandardError = false, LastWords lastWords = {});
void endInterruptHandling();

// True once an interrupt came since beginInterruptHandling.
bool interruptRequested();

}  // namespace platform
