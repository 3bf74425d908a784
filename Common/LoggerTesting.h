#pragma once
// For tests only; never called by the system.
#include <cstdint>

// Forgets the module's registered logger, clears the logging-disabled flag and restores the
// lock waits, so that each test case starts as a freshly loaded module.
void resetLoggerModuleForTesting();

// How long a line waits for the log's lock, and after a time-out (real milliseconds).
void setLogLockWaitsForTesting(uint32_t milliseconds, uint32_t afterTimeOutMilliseconds);
