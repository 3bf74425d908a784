#include "platform/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t currentProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t currentThreadId() {
  // The kernel's id: unique machine-wide like a Windows thread id, and never 0.
  static thread_local uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
  return id;
}

}  // namespace platform
