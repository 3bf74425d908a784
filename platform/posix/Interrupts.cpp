#include "platform/Interrupts.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

// Read by the handler: lock-free, so safe from a signal handler.
std::atomic<int> interrupts{0};
std::atomic<bool> startOnNewLine{false};
std::atomic<int> noticeOutput{STDOUT_FILENO};
std::atomic<const char*> firstNotice{""};
std::atomic<const char*> secondNotice{""};
// The write end of the pipe that wakes the last words' watcher; -1 without last words.
std::atomic<int> wakeWatcher{-1};
struct sigaction previousInterrupt {};
struct sigaction previousBrokenPipe {};

constexpr char kSecondInterrupt = 'i';
constexpr char kHandlingEnds = 'q';

void writeNotice(const char* text) {
  if (startOnNewLine.load()) (void)!::write(noticeOutput.load(), "\n", 1);
  (void)!::write(noticeOutput.load(), text, std::strlen(text));
}

// Ends the process as the interrupt itself would: the signal stays blocked while the handler
// runs and is delivered, with its default action, as soon as the handler returns.
void endAsTheInterruptDoes() {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &defaultAction, nullptr);
  ::raise(SIGINT);
}

void onInterrupt(int) {
  const int saved = errno;
  const int count = interrupts.fetch_add(1) + 1;
  if (count == 1) {
    writeNotice(firstNotice.load());
  } else if (count == 2) {
    writeNotice(secondNotice.load());
    const int wake = wakeWatcher.load();
    if (wake < 0 || ::write(wake, &kSecondInterrupt, 1) != 1) endAsTheInterruptDoes();
  } else {
    endAsTheInterruptDoes();
  }
  errno = saved;
}

// Waits for the second interrupt; then gives the last words their time and ends the process.
class Watcher {
 public:
  explicit Watcher(LastWords lastWords) : lastWords_(std::move(lastWords)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    thread_ = std::thread([this] { watch(); });
    wakeWatcher.store(writeEnd_);
  }
  ~Watcher() {
    wakeWatcher.store(-1);
    if (thread_.joinable()) {
      (void)!::write(writeEnd_, &kHandlingEnds, 1);
      thread_.join();
    }
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

 private:
  void watch() {
    char reason = 0;
    ssize_t got = 0;
    do {
      got = ::read(readEnd_, &reason, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1 || reason != kSecondInterrupt) return;
    // The words run on a thread that may be left behind: what they wait for (an output nobody
    // reads, say) must not keep the process from ending.
    struct Spoken {
      std::mutex mutex;
      std::condition_variable done;
      bool finished = false;
    };
    auto spoken = std::make_shared<Spoken>();
    std::thread([spoken, say = lastWords_.say] {
      say();
      std::lock_guard<std::mutex> guard(spoken->mutex);
      spoken->finished = true;
      spoken->done.notify_all();
    }).detach();
    {
      std::unique_lock<std::mutex> lock(spoken->mutex);
      spoken->done.wait_for(lock, std::chrono::milliseconds(lastWords_.boundMs), [&] { return spoken->finished; });
    }
    std::_Exit(lastWords_.exitCode);
  }

  LastWords lastWords_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::thread thread_;
};

std::unique_ptr<Watcher> watcher;

}  // namespace

void beginInterruptHandling(const char* first, const char* second, bool noticesOnNewLine, bool noticesToStandardError,
                            LastWords lastWords) {
  interrupts.store(0);
  startOnNewLine.store(noticesOnNewLine);
  noticeOutput.store(noticesToStandardError ? STDERR_FILENO : STDOUT_FILENO);
  firstNotice.store(first);
  secondNotice.store(second);
  if (lastWords.say) watcher = std::make_unique<Watcher>(std::move(lastWords));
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
  watcher.reset();
}

bool interruptRequested() { return interrupts.load() > 0; }

}  // namespace platform
