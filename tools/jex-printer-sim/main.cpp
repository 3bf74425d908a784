// jex-printer-sim: a simulated printer on the network, and the tool that makes firmware
// images for it. See CommandLine.h for the commands.
#include <arpa/inet.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "JexVersion.h"
#include "tools/jex-printer-sim/CommandLine.h"
#include "tools/jex-printer-sim/Server.h"

namespace {

volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) { stopRequested = 1; }

// A serial number that differs between simulators: the address and port in hexadecimal.
std::string serialFor(const std::string& address, uint16_t port) {
  in_addr parsed{};
  ::inet_pton(AF_INET, address.c_str(), &parsed);
  char serial[32];
  std::snprintf(serial, sizeof serial, "SIM%08X%04X", ntohl(parsed.s_addr), port);
  return serial;
}

int serve(printersim::ServeOptions options) {
  // Signals wait until ppoll lets them in, so a stop request is never lost between checks.
  sigset_t stopSignals;
  sigset_t waitMask;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGINT);
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  printersim::Printer printer(options.settings);
  printersim::Server server(printer, options.stateFile);
  std::string error = server.listen(options.address, options.port);
  if (!error.empty()) {
    std::fprintf(stderr, "jex-printer-sim: %s\n", error.c_str());
    return 1;
  }
  std::string endpoint = server.endpoint();
  // The identity needs the port, which is known only now when port 0 was asked for.
  jexcomm::DeviceIdentity identity = options.settings.identity;
  identity.name = options.name.empty() ? identity.model + "@" + endpoint : options.name;
  identity.serial = serialFor(options.address, server.port());
  printer.setIdentity(identity);
  printer.takeChanged();
  server.saveState();
  std::printf("listening %s\n", endpoint.c_str());
  std::fflush(stdout);
  return server.run(stopRequested, waitMask);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  printersim::CommandLine line = printersim::parseCommandLine(args);
  if (!line.error.empty()) {
    std::fprintf(stderr, "jex-printer-sim: %s\n%s", line.error.c_str(), printersim::usage());
    return 2;
  }
  switch (line.action) {
    case printersim::CommandLine::Action::Help:
      std::fputs(printersim::usage(), stdout);
      return 0;
    case printersim::CommandLine::Action::Version:
      std::printf("jex-printer-sim %s\n", kJexVersion);
      return 0;
    case printersim::CommandLine::Action::MakeFirmware: {
      std::string error = printersim::writeFirmware(line.makeFirmware.output, line.makeFirmware.versions, line.makeFirmware.size);
      if (!error.empty()) {
        std::fprintf(stderr, "jex-printer-sim: %s\n", error.c_str());
        return 1;
      }
      return 0;
    }
    case printersim::CommandLine::Action::Serve:
      return serve(line.serve);
  }
  return 2;
}
