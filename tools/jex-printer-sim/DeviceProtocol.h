#pragma once
// The printer's side of its command protocol: what a received command asks for, and the
// bytes of each reply. Written from the protocol's description of the frames, on its own,
// so that the updater's parsing is tested against an independent writer.
//
// Commands that start with A5 share one frame: A5, the count of the bytes that follow
// the count (two bytes, most significant first), 50, a two-byte command group (E0 81 for
// queries, E0 82 for settings and preparation), parameters. Replies use the same frame.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace printersim {

using Bytes = std::vector<uint8_t>;

enum class Command {
  Information,     // A5 00 07 50 E0 81 00 02 05 10
  Status,          // A5 00 07 50 E0 81 00 02 00 11
  Identifier,      // A5 00 07 50 E0 81 00 02 00 13
  PrepareScanA,    // A5 00 0D 50 E0 82 02 03 00 03 00 00 FF F0 01 01
  PrepareScanB,    // A5 00 05 50 E0 82 02 02
  Reset,           // A5 00 05 50 E0 82 04 01: acknowledge, then restart
  Setting,         // any other well-formed E0 82 frame: acknowledged
  FlashScanQuery,  // 1B 2A 73 01 08
  Unknown,         // anything else: no reply
};

Command classify(std::span<const uint8_t> command);

// Hexadecimal text (two digits per byte, either case) to bytes; empty on odd length or a
// character that is not a hexadecimal digit.
Bytes fromHex(const std::string& text);
std::string toHex(std::span<const uint8_t> bytes);

// The information reply: the frame (status byte 00), then a text of blank-separated tokens:
// the frame bytes, "MAIN:", the AIO version, "PANEL", "VER:", the panel version (written as
// given; a panel version of two blank-separated parts becomes two tokens). The text is
// padded so that the frame's length byte never reads as a blank, a line end or a zero.
Bytes informationReply(const std::string& aio, const std::string& panel);
// A frame that is not an information reply: wrong byte 3 and group, a garbled text.
Bytes garbledInformationReply();
// The identifier reply: vendor identifier in bytes 11-12, product identifier in 13-14.
Bytes identifierReply(uint16_t vendor, uint16_t product);
// An identifier reply that stops before the identifiers.
Bytes shortIdentifierReply();
// Ready.
Bytes statusReply();
// Acknowledges an E0 82 command.
Bytes acknowledgement();
// A well-formed frame that answers nothing that was asked (group E0 8F, status FF).
Bytes wrongReply();
// The flash scan unit before it was prepared: two bytes, NAK and zero.
Bytes scanNotReady();
// The flash scan version, followed by a zero byte.
Bytes flashScanReply(const std::string& version);

}  // namespace printersim
