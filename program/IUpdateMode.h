#pragma once
// The update mode: the object that runs a whole run's user-facing sequence. The GUI mode is
// built into the program (app modes 1 and 3); the non-interactive mode (app mode 2) comes from
// "NoGuiUpdateMode.so" in the common directory, which exports
//   extern "C" IUpdateMode* DllGetUpdateMode();
// returning a new object or null. The slot order is fixed: the program calls the library's
// object through its vtable, and destroys it through slot 0 before it unloads the library.
#include <cstdint>

class IUpdater;
class JEXOptions;

class IUpdateMode {
 public:
  // Slot 0.
  virtual ~IUpdateMode() = default;
  // Slot 1: 0 on success.
  virtual int32_t initialize(JEXOptions* options) = 0;
  // Slot 2: the run's result; the program turns it into the exit code.
  virtual int32_t executeUpdateMode(JEXOptions* options) = 0;
  // Slot 3: the updater the mode holds, or null.
  virtual IUpdater* getUpdater() = 0;
};

using DllGetUpdateModeFunction = IUpdateMode* (*)();

// The mode that the options' app mode selects, or null with *rc set to 7 (no GUI mode, no
// library, no factory, no object, or an app mode outside 1 to 3). *rc is 0 otherwise.
// The library, once loaded, stays loaded until freeUpdateModeLib.
IUpdateMode* makeUpdateMode(JEXOptions* options, int32_t* rc);

// Destroys the mode (may be null) and, in app mode 2, unloads its library. Non-zero on
// success, 0 when the library could not be unloaded.
int32_t freeUpdateModeLib(IUpdateMode* mode, JEXOptions* options);
