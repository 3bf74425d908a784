#include "tools/jex-printer-sim/Faults.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace printersim {

bool Faults::hasNoReply(const Bytes& command) const {
  return std::find(noReply.begin(), noReply.end(), command) != noReply.end();
}

bool Faults::hasWrongReply(const Bytes& command) const {
  return std::find(wrongReply.begin(), wrongReply.end(), command) != wrongReply.end();
}

Bytes commandNamed(const std::string& name) {
  if (name == "info") return fromHex("A5000750E08100020510");
  if (name == "status") return fromHex("A5000750E08100020011");
  if (name == "id") return fromHex("A5000750E08100020013");
  if (name == "flash-scan") return fromHex("1B2A730108");
  if (name == "prepare-a") return fromHex("A5000D50E082020300030000FFF00101");
  if (name == "prepare-b") return fromHex("A5000550E0820202");
  if (name == "reset") return fromHex("A5000550E0820401");
  return fromHex(name);
}

std::optional<double> parseSeconds(const std::string& text) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > 86400) return std::nullopt;
  return value;
}

std::string addFault(Faults& faults, const std::string& faultText) {
  size_t colon = faultText.find(':');
  std::string name = faultText.substr(0, colon);
  std::string arg = colon == std::string::npos ? "" : faultText.substr(colon + 1);
  bool hasArg = colon != std::string::npos;

  const std::pair<const char*, bool Faults::*> switches[] = {
      {"busy", &Faults::busy},
      {"silent", &Faults::silent},
      {"never-restart", &Faults::neverRestart},
      {"drop-mid-file", &Faults::dropMidFile},
      {"keep-old-version", &Faults::keepOldVersion},
      {"garbage-info", &Faults::garbageInfo},
      {"no-id", &Faults::noId},
  };
  for (const auto& [switchName, member] : switches) {
    if (name != switchName) continue;
    if (hasArg) return "fault " + name + " takes no argument";
    faults.*member = true;
    return "";
  }
  if (name == "late-restart") {
    std::optional<double> seconds = parseSeconds(arg);
    if (!seconds) return "late-restart needs seconds, as in late-restart:30";
    faults.lateRestartSeconds = seconds;
    return "";
  }
  if (name == "stop-after") {
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(arg.c_str(), &end, 10);
    if (arg.empty() || !std::isdigit(static_cast<unsigned char>(arg[0])) || *end != '\0' || errno != 0) {
      return "stop-after needs a number of requests, as in stop-after:5";
    }
    faults.stopAfter = n;
    return "";
  }
  if (name == "no-reply" || name == "wrong-reply") {
    Bytes command = commandNamed(arg);
    if (command.empty()) return name + " needs a command name or hexadecimal command, as in " + name + ":status";
    (name == "no-reply" ? faults.noReply : faults.wrongReply).push_back(command);
    return "";
  }
  return "unknown fault " + faultText;
}

}  // namespace printersim
