#include "tools/jex-printer-sim/CommandLine.h"

#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "JEXComm/Protocol.h"
#include "platform/HexDigit.h"

namespace printersim {

namespace {

// The printer's defaults: a model one firmware release behind the sample package.
constexpr const char* kDefaultModel = "M612";
constexpr const char* kDefaultAioSuffix = "_V061511_00";
constexpr const char* kDefaultPanel = "OP_061511.0001";
constexpr const char* kDefaultFlash = "FSCN061511.01";

bool parseHex16(const std::string& text, uint16_t& out) {
  if (text.empty() || text.size() > 4) return false;
  uint16_t value = 0;
  for (char c : text) {
    const int digit = platform::hexDigitValue(c);
    if (digit < 0) return false;
    value = static_cast<uint16_t>((value << 4) | digit);
  }
  out = value;
  return true;
}

bool parseCount(const std::string& text, uint64_t& out) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// ADDR or ADDR:PORT, ADDR a dotted IPv4 address.
bool parseListen(const std::string& text, std::string& address, uint16_t& port) {
  size_t colon = text.find(':');
  address = text.substr(0, colon);
  in_addr parsed{};
  if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  if (colon == std::string::npos) {
    port = jexcomm::kDefaultPort;
    return true;
  }
  uint64_t value = 0;
  if (!parseCount(text.substr(colon + 1), value) || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

const char* usage() {
  return "usage:\n"
         "  jex-printer-sim serve --listen ADDR[:PORT] [--name NAME] [--model M612] [--vid 2C5E] [--pid 0B36]\n"
         "      [--aio VER] [--panel VER] [--flash VER] [--spr C] [--flash-seconds S] [--restart-seconds S]\n"
         "      [--fault NAME]... [--state-file FILE]\n"
         "  jex-printer-sim mkfw --aio VER [--panel VER] [--flash VER] [--size BYTES] -o FILE\n"
         "  jex-printer-sim --version | --help\n"
         "faults: busy silent never-restart drop-mid-file keep-old-version garbage-info no-id\n"
         "        late-restart:S stop-after:N no-reply:CMD wrong-reply:CMD\n"
         "        (CMD: info status id flash-scan prepare-a prepare-b reset, or the command in hexadecimal)\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty() || args[0] == "--help" || args[0] == "-h") return line;
  if (args.size() == 1 && args[0] == "--version") {
    line.action = CommandLine::Action::Version;
    return line;
  }
  bool serve = args[0] == "serve";
  if (!serve && args[0] != "mkfw") {
    line.error = "unknown command " + args[0];
    return line;
  }
  line.action = serve ? CommandLine::Action::Serve : CommandLine::Action::MakeFirmware;

  ServeOptions& s = line.serve;
  MakeFirmwareOptions& m = line.makeFirmware;
  FirmwareVersions& versions = serve ? s.settings.versions : m.versions;
  bool listenGiven = false;
  bool aioGiven = false;
  bool panelGiven = false;
  bool flashGiven = false;
  std::string model = kDefaultModel;
  std::string spr;

  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) {
      line.error = option + " needs a value";
      return line;
    }
    const std::string& value = args[++i];
    bool ok = true;
    if (option == "--aio") {
      versions.aio = value;
      aioGiven = true;
    } else if (option == "--panel") {
      versions.panel = value;
      panelGiven = true;
    } else if (option == "--flash") {
      versions.flash = value;
      flashGiven = true;
    } else if (!serve && option == "--size") {
      ok = parseCount(value, m.size);
    } else if (!serve && option == "-o") {
      m.output = value;
    } else if (serve && option == "--listen") {
      ok = parseListen(value, s.address, s.port);
      listenGiven = ok;
    } else if (serve && option == "--name") {
      s.name = value;
    } else if (serve && option == "--model") {
      model = value;
    } else if (serve && option == "--vid") {
      ok = parseHex16(value, s.settings.vendor);
    } else if (serve && option == "--pid") {
      ok = parseHex16(value, s.settings.product);
    } else if (serve && option == "--spr") {
      spr = value;
      ok = spr.size() == 1 && spr[0] > ' ' && spr[0] <= '~';
    } else if (serve && (option == "--flash-seconds" || option == "--restart-seconds")) {
      std::optional<double> seconds = parseSeconds(value);
      ok = seconds.has_value();
      if (ok) (option == "--flash-seconds" ? s.settings.flashSeconds : s.settings.restartSeconds) = *seconds;
    } else if (serve && option == "--fault") {
      std::string error = addFault(s.settings.faults, value);
      if (!error.empty()) {
        line.error = error;
        return line;
      }
    } else if (serve && option == "--state-file") {
      s.stateFile = value;
    } else {
      line.error = "unknown option " + option;
      return line;
    }
    if (!ok) {
      line.error = "bad value for " + option + ": " + value;
      return line;
    }
  }

  if (!serve) {
    if (!aioGiven) line.error = "mkfw needs --aio";
    else if (m.output.empty()) line.error = "mkfw needs -o FILE";
    return line;
  }
  if (!listenGiven) {
    line.error = "serve needs --listen ADDR[:PORT]";
    return line;
  }
  if (model.empty() || model.size() > jexcomm::kMaxText) {
    line.error = "bad value for --model";
    return line;
  }
  if (!aioGiven) versions.aio = model + kDefaultAioSuffix;
  if (!panelGiven) versions.panel = kDefaultPanel;
  if (!flashGiven) versions.flash = kDefaultFlash;
  if (!spr.empty()) {
    // The SPR letter is the character right after the model in the AIO version.
    size_t underscore = versions.aio.find('_');
    if (underscore == std::string::npos || underscore + 1 >= versions.aio.size()) {
      line.error = "--spr needs an AIO version with a character after its first _";
      return line;
    }
    versions.aio[underscore + 1] = spr[0];
  }
  // A panel version may be two blank-separated parts, as some panels report it.
  std::string panelParts = versions.panel;
  if (size_t blank = panelParts.find(' '); blank != std::string::npos) panelParts[blank] = '_';
  if (!isValidVersion(versions.aio) || (!versions.panel.empty() && !isValidVersion(panelParts)) ||
      (!versions.flash.empty() && !isValidVersion(versions.flash))) {
    line.error = "versions must be 1 to 64 printable characters without blanks";
    return line;
  }
  s.settings.identity.model = model;
  if (s.name.size() > jexcomm::kMaxText) line.error = "bad value for --name";
  return line;
}

}  // namespace printersim
