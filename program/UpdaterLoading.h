#pragma once
// Loading the updater library "Updater.so" from the package directory and asking its factory
// DllGetUpdater for an updater. The library is loaded once per process and its factory found
// once; freeUpdaterLib destroys the updater and unloads the library.
#include <cstdint>

class IUpdater;
class JEXOptions;

// The new updater, or null with *rc set to 7 (no library, no factory or no object); *rc is 0
// otherwise.
IUpdater* makeUpdater(JEXOptions* options, int32_t* rc);

// Destroys the updater (may be null), then unloads the library. Non-zero on success, 0 when
// the library could not be unloaded.
int32_t freeUpdaterLib(IUpdater* updater);
