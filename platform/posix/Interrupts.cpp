#include "platform/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Read by the handler: lock-free, so safe from a signal handler.
std::atomic<int> interrupts{0};
std::atomic<bool> startOnNewLine{false};
std::atomic<int> noticeOutput{STDOUT_FILENO};
std::atomic<const char*> firstNotice{""};
std::atomic<const char*> secondNotice{""};
struct sigaction previousInterrupt {};
struct sigaction previousBrokenPipe {};

void writeNotice(const char* text) {
  if (startOnNewLine.load()) (void)!::write(noticeOutput.load(), "\n", 1);
  (void)!::write(noticeOutput.load(), text, std::strlen(text));
}

void onInterrupt(int) {
  const int saved = errno;
  if (interrupts.fetch_add(1) == 0) {
    writeNotice(firstNotice.load());
    errno = saved;
    return;
  }
  writeNotice(secondNotice.load());
  // Ends the process as the interrupt itself would: the signal stays blocked while this handler
  // runs and is delivered, with its default action, as soon as the handler returns.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &defaultAction, nullptr);
  ::raise(SIGINT);
  errno = saved;
}

}  // namespace

void beginInterruptHandling(const char* first, const char* second, bool noticesOnNewLine, bool noticesToStandardError) {
  interrupts.store(0);
  startOnNewLine.store(noticesOnNewLine);
  noticeOutput.store(noticesToStandardError ? STDERR_FILENO : STDOUT_FILENO);
  firstNotice.store(first);
  secondNotice.store(second);
  ::sigaction(SIGINT, nullptr, &previousInterrupt);
  // A process started with interrupts ignored (a background job of a script) keeps ignoring them.
  if (previousInterrupt.sa_handler != SIG_IGN) {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted calls resume; the caller looks at the request between its steps.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previousBrokenPipe);
}

void endInterruptHandling() {
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGPIPE, &previousBrokenPipe, nullptr);
}

bool interruptRequested() { return interrupts.load() > 0; }

}  // namespace platform
