#pragma once
// The ways a simulated printer can be told to misbehave (`--fault NAME`, repeatable).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/jex-printer-sim/DeviceProtocol.h"

namespace printersim {

struct Faults {
  bool busy = false;            // the status probe gets no reply
  bool silent = false;          // connections are accepted, nothing is ever answered
  bool neverRestart = false;    // no restart after flashing, nor on a reset command
  bool dropMidFile = false;     // the connection is dropped halfway through a file
  bool keepOldVersion = false;  // restarts after flashing, with the old versions
  bool garbageInfo = false;     // malformed information replies
  bool noId = false;            // the identifier reply stops before the identifiers
  std::optional<double> lateRestartSeconds;  // a restart keeps the printer away this long
  std::optional<uint64_t> stopAfter;         // answers this many requests, then is switched off
  std::vector<Bytes> noReply;                // these commands get no reply
  std::vector<Bytes> wrongReply;             // these commands get a reply that answers nothing

  bool hasNoReply(const Bytes& command) const;
  bool hasWrongReply(const Bytes& command) const;
};

// Adds one fault given as on the command line: busy, silent, never-restart, drop-mid-file,
// keep-old-version, garbage-info, no-id, late-restart:SECONDS, stop-after:N, no-reply:CMD,
// wrong-reply:CMD, where CMD is info, status, id, flash-scan, prepare-a, prepare-b, reset or
// the command in hexadecimal. Returns an error text, empty on success.
std::string addFault(Faults& faults, const std::string& faultText);

// The bytes of a command named as in addFault; empty when the name is unknown.
Bytes commandNamed(const std::string& name);

// Seconds as on the command line: a non-negative decimal number, fractions allowed.
std::optional<double> parseSeconds(const std::string& text);

}  // namespace printersim
