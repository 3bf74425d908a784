#include "tools/jex-printer-sim/Printer.h"

#include <utility>

namespace printersim {

Printer::Printer(PrinterSettings settings) : settings_(std::move(settings)), versions_(settings_.versions) {}

std::optional<double> Printer::nextEventAt() const {
  std::optional<double> next;
  for (const std::optional<double>& at : {flashEndsAt_, restartAt_, bootAt_}) {
    if (at && (!next || *at < *next)) next = at;
  }
  return next;
}

void Printer::advance(double now) {
  if (flashEndsAt_ && now >= *flashEndsAt_) {
    flashEndsAt_.reset();
    power_ = Power::On;
    changed_ = true;
    if (!settings_.faults.neverRestart) restartAt_ = now;
  }
  if (restartAt_ && now >= *restartAt_) {
    restartAt_.reset();
    beginRestart(now);
  }
  if (bootAt_ && now >= *bootAt_) {
    bootAt_.reset();
    power_ = Power::On;
    ++restarts_;
    scanPreparation_ = 0;
    if (pending_ && !settings_.faults.keepOldVersion) {
      if (!pending_->aio.empty()) versions_.aio = pending_->aio;
      if (!pending_->panel.empty()) versions_.panel = pending_->panel;
      if (!pending_->flash.empty()) versions_.flash = pending_->flash;
    }
    pending_.reset();
    changed_ = true;
  }
}

void Printer::beginRestart(double now) {
  if (power_ == Power::Off) return;
  // A reset while an image is written: the write is finished during the restart.
  flashEndsAt_.reset();
  power_ = Power::Restarting;
  bootAt_ = now + settings_.faults.lateRestartSeconds.value_or(settings_.restartSeconds);
  changed_ = true;
}

bool Printer::admitRequest() {
  if (power_ == Power::Off) return false;
  if (settings_.faults.stopAfter && requests_ >= *settings_.faults.stopAfter) {
    power_ = Power::Off;
    flashEndsAt_.reset();
    restartAt_.reset();
    bootAt_.reset();
    changed_ = true;
    return false;
  }
  ++requests_;
  return true;
}

Bytes Printer::command(std::span<const uint8_t> bytes, double now) {
  Bytes command(bytes.begin(), bytes.end());
  commands_.push_back(toHex(command));
  changed_ = true;
  if (power_ == Power::Restarting || power_ == Power::Off) return {};

  const Faults& faults = settings_.faults;
  Bytes reply;
  switch (classify(command)) {
    case Command::Information:
      reply = faults.garbageInfo ? garbledInformationReply() : informationReply(versions_.aio, versions_.panel);
      break;
    case Command::Status:
      // Busy while an image is written.
      if (!faults.busy && power_ != Power::Flashing) reply = statusReply();
      break;
    case Command::Identifier:
      reply = faults.noId ? shortIdentifierReply() : identifierReply(settings_.vendor, settings_.product);
      break;
    case Command::PrepareScanA:
      scanPreparation_ = 1;
      reply = acknowledgement();
      break;
    case Command::PrepareScanB:
      if (scanPreparation_ >= 1) scanPreparation_ = 2;
      reply = acknowledgement();
      break;
    case Command::Reset:
      if (!faults.neverRestart) restartAt_ = now;
      reply = acknowledgement();
      break;
    case Command::Setting:
      reply = acknowledgement();
      break;
    case Command::FlashScanQuery:
      reply = scanPreparation_ == 2 && !versions_.flash.empty() ? flashScanReply(versions_.flash) : scanNotReady();
      break;
    case Command::Unknown:
      break;
  }
  if (faults.hasNoReply(command)) return {};
  if (faults.hasWrongReply(command)) return wrongReply();
  return reply;
}

void Printer::fileReceived(const ReceivedFile& file, const FirmwareVersions& versions, double now) {
  files_.push_back(file);
  changed_ = true;
  if (!file.checksumOk || power_ == Power::Off) return;
  pending_ = versions;
  power_ = Power::Flashing;
  flashEndsAt_ = now + settings_.flashSeconds;
}

void Printer::fileAbandoned(const ReceivedFile& file) {
  files_.push_back(file);
  changed_ = true;
}

void Printer::setIdentity(const jexcomm::DeviceIdentity& identity) {
  settings_.identity = identity;
  changed_ = true;
}

bool Printer::takeChanged() { return std::exchange(changed_, false); }

const char* powerName(Printer::Power power) {
  switch (power) {
    case Printer::Power::On:
      return "on";
    case Printer::Power::Flashing:
      return "flashing";
    case Printer::Power::Restarting:
      return "restarting";
    case Printer::Power::Off:
      return "off";
  }
  return "unknown";
}

}  // namespace printersim
