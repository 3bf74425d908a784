#pragma once
// Signals while the non-interactive mode runs.
// Ctrl-C (SIGINT): the first asks the run to stop before the next device; the device being
// updated is finished, because a printer stopped half-way through its firmware may not start
// again. The console says so at once. A second Ctrl-C says that the run stops now; the run's
// last words (`endAtOnce`) tell how each running device ended, on every output the run has,
// within kLastWordsMs, and the process ends with exit code 4 (a third Ctrl-C ends it at once).
// A closed output (SIGPIPE) must not end an update half-way either: it is ignored for the run.
// The previous handling of both signals comes back when the guard ends, before the library that
// holds the handler can be unloaded.
#include <cstdint>
#include <functional>

namespace nogui {

class RunSignals {
 public:
  static constexpr uint32_t kLastWordsMs = 3000;

  // `terminal`: whether the notices start on a line of their own (a progress bar may be open).
  // `toStandardError`: the notices go to the standard error, when the standard output carries
  // machine-readable lines.
  RunSignals(bool terminal, bool toStandardError, std::function<void()> endAtOnce);
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;
};

// True once Ctrl-C was pressed during the current run.
bool interruptRequested();

extern const char kFirstInterruptNotice[];
extern const char kSecondInterruptNotice[];

}  // namespace nogui
