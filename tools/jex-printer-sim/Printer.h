#pragma once
// The simulated printer itself, without any network: what it answers, what a firmware
// image and a reset do to it, and when it restarts. Time is passed in (seconds on any
// steady scale) so that every behaviour can be driven step by step.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "JEXComm/Protocol.h"
#include "tools/jex-printer-sim/DeviceProtocol.h"
#include "tools/jex-printer-sim/Faults.h"
#include "tools/jex-printer-sim/Firmware.h"

namespace printersim {

struct PrinterSettings {
  jexcomm::DeviceIdentity identity;
  uint16_t vendor = 0x2C5E;
  uint16_t product = 0x0B36;
  FirmwareVersions versions;
  double flashSeconds = 2;
  double restartSeconds = 3;
  Faults faults;
};

struct ReceivedFile {
  std::string name;
  uint64_t bytes = 0;
  bool checksumOk = false;
};

class Printer {
 public:
  enum class Power { On, Flashing, Restarting, Off };

  explicit Printer(PrinterSettings settings);

  // Runs whatever fell due up to `now` (end of flashing, a restart, the boot after it).
  void advance(double now);
  Power power() const { return power_; }
  // When advance has something to do next, if anything.
  std::optional<double> nextEventAt() const;

  // Counts a request; false when the printer has already served its last one (stop-after),
  // in which case it is now switched off.
  bool admitRequest();
  // The reply to a device command; empty means no reply.
  Bytes command(std::span<const uint8_t> bytes, double now);
  // A file that arrived whole; `versions` matter only when `checksumOk`.
  void fileReceived(const ReceivedFile& file, const FirmwareVersions& versions, double now);
  // A file whose transfer broke off.
  void fileAbandoned(const ReceivedFile& file);

  // The name and serial depend on the address the printer was given.
  void setIdentity(const jexcomm::DeviceIdentity& identity);
  const PrinterSettings& settings() const { return settings_; }
  const FirmwareVersions& versions() const { return versions_; }
  const std::vector<ReceivedFile>& files() const { return files_; }
  const std::vector<std::string>& commands() const { return commands_; }
  uint32_t restarts() const { return restarts_; }

  // True once after every change of what the state file shows.
  bool takeChanged();

 private:
  void beginRestart(double now);

  PrinterSettings settings_;
  FirmwareVersions versions_;
  Power power_ = Power::On;
  std::optional<FirmwareVersions> pending_;  // an accepted image, running after the next boot
  std::optional<double> flashEndsAt_;
  std::optional<double> restartAt_;
  std::optional<double> bootAt_;
  int scanPreparation_ = 0;  // 0 none, 1 first command seen, 2 ready
  uint64_t requests_ = 0;
  std::vector<ReceivedFile> files_;
  std::vector<std::string> commands_;
  uint32_t restarts_ = 0;
  bool changed_ = true;
};

const char* powerName(Printer::Power power);

}  // namespace printersim
