#pragma once
// For tests only: forgets the module's registered logger and clears the logging-disabled
// flag, so that each test case starts as a freshly loaded module. Never called by the system.
void resetLoggerModuleForTesting();
