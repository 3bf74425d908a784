#include "NoGuiUpdateMode/RunSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace nogui {

const char kFirstInterruptNotice[] =
    "Interrupt: the run stops before the next device; a device being updated is finished first.\n"
    "Press Ctrl-C again to stop at once.\n";
const char kSecondInterruptNotice[] =
    "Second interrupt: stopping at once.\n"
    "A device that was being updated may need its update run again.\n";

namespace {

// Written by the handler: lock-free, so safe from a signal handler.
std::atomic<int> interrupts{0};
std::atomic<bool> startOnNewLine{false};
std::atomic<int> noticeOutput{STDOUT_FILENO};
struct sigaction previousInterrupt {};
struct sigaction previousBrokenPipe {};

void writeNotice(const char* text) {
  if (startOnNewLine.load()) (void)!::write(noticeOutput.load(), "\n", 1);
  (void)!::write(noticeOutput.load(), text, std::strlen(text));
}

void onInterrupt(int) {
  const int saved = errno;
  if (interrupts.fetch_add(1) == 0) {
    writeNotice(kFirstInterruptNotice);
    errno = saved;
    return;
  }
  writeNotice(kSecondInterruptNotice);
  // Ends the process as the interrupt itself would: the signal stays blocked while this handler
  // runs and is delivered, with its default action, as soon as the handler returns.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &defaultAction, nullptr);
  ::raise(SIGINT);
  errno = saved;
}

}  // namespace

RunSignals::RunSignals(bool terminal, bool toStandardError) {
  interrupts.store(0);
  startOnNewLine.store(terminal);
  noticeOutput.store(toStandardError ? STDERR_FILENO : STDOUT_FILENO);
  ::sigaction(SIGINT, nullptr, &previousInterrupt);
  // A process started with interrupts ignored (a background job of a script) keeps ignoring them.
  if (previousInterrupt.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted device exchanges resume; the run looks at the request between devices.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previousBrokenPipe);
}

RunSignals::~RunSignals() {
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGPIPE, &previousBrokenPipe, nullptr);
}

bool interruptRequested() { return interrupts.load() > 0; }

}  // namespace nogui
