#include "platform/Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

// A forked child inherits the forking thread's cached id; the generation makes it ask again.
std::atomic<uint32_t> forkGeneration{0};
void onFork() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }
const int forkHandlerInstalled = pthread_atfork(nullptr, nullptr, onFork);

struct CachedId {
  uint32_t generation = 0xFFFFFFFF;
  uint32_t id = 0;
};

}  // namespace

uint32_t currentProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t currentThreadId() {
  // The kernel's id: unique machine-wide like a Windows thread id, and never 0.
  static thread_local CachedId cached;
  (void)forkHandlerInstalled;
  uint32_t generation = forkGeneration.load(std::memory_order_relaxed);
  if (cached.generation != generation) {
    cached.id = static_cast<uint32_t>(syscall(SYS_gettid));
    cached.generation = generation;
  }
  return cached.id;
}

}  // namespace platform
