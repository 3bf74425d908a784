#pragma once
// The simulator's command line:
//   jex-printer-sim serve --listen ADDR[:PORT] [--name NAME] [--model M612] [--vid 2C5E]
//       [--pid 0B36] [--aio VER] [--panel VER] [--flash VER] [--spr C] [--flash-seconds S]
//       [--restart-seconds S] [--fault NAME]... [--state-file FILE]
//   jex-printer-sim mkfw --aio VER [--panel VER] [--flash VER] [--size BYTES] -o FILE
//   jex-printer-sim --version | --help
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jex-printer-sim/Printer.h"

namespace printersim {

struct ServeOptions {
  std::string address;
  uint16_t port = 0;
  std::string name;  // empty: MODEL@ADDR:PORT once the port is known
  PrinterSettings settings;
  std::string stateFile;
};

struct MakeFirmwareOptions {
  FirmwareVersions versions;
  uint64_t size = 64 * 1024;
  std::string output;
};

struct CommandLine {
  enum class Action { Serve, MakeFirmware, Help, Version } action = Action::Help;
  ServeOptions serve;
  MakeFirmwareOptions makeFirmware;
  std::string error;  // not empty: the command line is wrong, and this says why
};

CommandLine parseCommandLine(const std::vector<std::string>& args);
const char* usage();

}  // namespace printersim
