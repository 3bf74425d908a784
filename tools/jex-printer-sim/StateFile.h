#pragma once
// The simulator's state as JSON, for tests and demos to read:
//   {"name": ..., "model": ..., "listen": "ADDR:PORT", "power": "on|flashing|restarting|off",
//    "versions": {"aio": ..., "panel": ..., "flash": ...},
//    "files": [{"name": ..., "bytes": N, "checksum_ok": true|false}, ...],
//    "commands": ["A5000750E08100020510", ...], "restarts": N}
#include <string>

#include "tools/jex-printer-sim/Printer.h"

namespace printersim {

std::string stateJson(const Printer& printer, const std::string& listen);

// Replaces the file in one step (a temporary file beside it, then rename), so a reader
// never sees half a state. Returns an error text, empty on success.
std::string writeStateFile(const std::string& path, const std::string& json);

}  // namespace printersim
