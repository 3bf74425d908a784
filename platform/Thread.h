#pragma once
// Identifiers of the running process and thread, as the system writes them in logs.
#include <cstdint>

namespace platform {

uint32_t currentProcessId();
uint32_t currentThreadId();

}  // namespace platform
