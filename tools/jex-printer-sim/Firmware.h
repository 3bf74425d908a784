#pragma once
// The firmware image that the simulated printer takes, and that `jex-printer-sim mkfw` writes:
//   "JXFW", format byte 1,
//   the AIO, panel and flash scan versions, each one length byte and that many characters
//     (the AIO version is required; an empty panel or flash scan version leaves that
//     component as it is),
//   the payload size (8 bytes, most significant first), the payload,
//   the CRC-32C of every byte before it (4 bytes, most significant first).
// The image is checked while it streams in, never held whole.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tools/jex-printer-sim/Crc32c.h"

namespace printersim {

struct FirmwareVersions {
  std::string aio;
  std::string panel;
  std::string flash;
};

// A version a firmware image may carry: 1 to 64 printable characters without blanks (the
// printer reports versions in a blank-separated text).
bool isValidVersion(const std::string& version);

// Writes an image with `payloadSize` bytes of deterministic filler; returns an error text,
// empty on success.
std::string writeFirmware(const std::string& path, const FirmwareVersions& versions, uint64_t payloadSize);

class FirmwareReader {
 public:
  enum class Verdict { Accepted, BadChecksum, BadFormat };

  void feed(std::span<const uint8_t> bytes);
  // The verdict on everything fed so far, taken as the whole image.
  Verdict finish() const;
  // Filled once the header has been read.
  const FirmwareVersions& versions() const { return versions_; }

 private:
  enum class Stage { Magic, Format, AioLength, Aio, PanelLength, Panel, FlashLength, Flash, Size, Payload, Checksum, Done, Bad };

  void advance(uint8_t byte);
  void enterText(uint8_t length, Stage text, Stage next);

  Stage stage_ = Stage::Magic;
  Crc32c crc_;
  uint32_t computed_ = 0;
  uint64_t need_ = 4;  // bytes still missing in the current stage
  uint64_t number_ = 0;
  std::string text_;
  FirmwareVersions versions_;
};

}  // namespace printersim
