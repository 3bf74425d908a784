#include "tools/jex-printer-sim/DeviceProtocol.h"

#include <algorithm>

#include "platform/HexDigit.h"

namespace printersim {

namespace {

constexpr uint8_t kFrameStart = 0xA5;
constexpr uint8_t kFrameMarker = 0x50;

bool matches(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> expected) {
  return bytes.size() == expected.size() && std::equal(expected.begin(), expected.end(), bytes.begin());
}

// A5, count, 50, then `body` (group and the rest).
Bytes frame(const Bytes& body) {
  size_t count = body.size() + 1;
  Bytes out(4 + body.size());
  out[0] = kFrameStart;
  out[1] = static_cast<uint8_t>(count >> 8);
  out[2] = static_cast<uint8_t>(count);
  out[3] = kFrameMarker;
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

}  // namespace

Command classify(std::span<const uint8_t> command) {
  if (matches(command, {0x1B, 0x2A, 0x73, 0x01, 0x08})) return Command::FlashScanQuery;
  if (command.size() < 6 || command[0] != kFrameStart || command[3] != kFrameMarker) return Command::Unknown;
  size_t count = (size_t{command[1]} << 8) | command[2];
  if (count != command.size() - 3) return Command::Unknown;
  std::span<const uint8_t> params = command.subspan(6);
  if (command[4] == 0xE0 && command[5] == 0x81) {
    if (matches(params, {0x00, 0x02, 0x05, 0x10})) return Command::Information;
    if (matches(params, {0x00, 0x02, 0x00, 0x11})) return Command::Status;
    if (matches(params, {0x00, 0x02, 0x00, 0x13})) return Command::Identifier;
    return Command::Unknown;
  }
  if (command[4] == 0xE0 && command[5] == 0x82) {
    if (matches(params, {0x02, 0x03, 0x00, 0x03, 0x00, 0x00, 0xFF, 0xF0, 0x01, 0x01})) return Command::PrepareScanA;
    if (matches(params, {0x02, 0x02})) return Command::PrepareScanB;
    if (matches(params, {0x04, 0x01})) return Command::Reset;
    return Command::Setting;
  }
  return Command::Unknown;
}

Bytes fromHex(const std::string& text) {
  if (text.size() % 2 != 0) return {};
  Bytes out;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = platform::hexDigitValue(text[i]);
    int lo = platform::hexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

std::string toHex(std::span<const uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 0x0F];
  }
  return out;
}

Bytes informationReply(const std::string& aio, const std::string& panel) {
  std::string text = " MAIN: " + aio + " PANEL VER: " + panel;
  for (;;) {
    // The count covers 50, E0 81, the status byte, the text and its line end.
    size_t count = 4 + text.size() + 2;
    uint8_t low = static_cast<uint8_t>(count);
    if (low != 0x00 && low != ' ' && low != '\t' && low != '\n' && low != '\r') break;
    text += ' ';
  }
  text += "\r\n";
  Bytes body{0xE0, 0x81, 0x00};
  body.insert(body.end(), text.begin(), text.end());
  return frame(body);
}

Bytes garbledInformationReply() {
  Bytes out{kFrameStart, 0x00, 0x0B, 0x51, 0x0E, 0x18, 0x00};
  for (char c : std::string("#@!?%$*+")) out.push_back(static_cast<uint8_t>(c));
  return out;
}

Bytes identifierReply(uint16_t vendor, uint16_t product) {
  return frame({0xE0, 0x81, 0x00, 0x02, 0x00, 0x13, 0x00, static_cast<uint8_t>(vendor >> 8),
                static_cast<uint8_t>(vendor), static_cast<uint8_t>(product >> 8), static_cast<uint8_t>(product)});
}

Bytes shortIdentifierReply() { return frame({0xE0, 0x81, 0x00, 0x02, 0x00, 0x13, 0x00}); }

Bytes statusReply() { return frame({0xE0, 0x81, 0x00, 0x02, 0x00, 0x11, 0x00}); }

Bytes acknowledgement() { return frame({0xE0, 0x82, 0x00}); }

Bytes wrongReply() { return frame({0xE0, 0x8F, 0xFF}); }

Bytes scanNotReady() { return {0x15, 0x00}; }

Bytes flashScanReply(const std::string& version) {
  Bytes out(version.begin(), version.end());
  out.push_back(0x00);
  return out;
}

}  // namespace printersim
