#include "tools/jex-printer-sim/Firmware.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace printersim {

namespace {

constexpr char kMagic[4] = {'J', 'X', 'F', 'W'};
constexpr uint8_t kFormat = 1;
constexpr size_t kMaxVersion = 64;

void appendNumber(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendVersion(std::vector<uint8_t>& out, const std::string& version) {
  out.push_back(static_cast<uint8_t>(version.size()));
  out.insert(out.end(), version.begin(), version.end());
}

}  // namespace

bool isValidVersion(const std::string& version) {
  if (version.empty() || version.size() > kMaxVersion) return false;
  for (char c : version) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::string writeFirmware(const std::string& path, const FirmwareVersions& versions, uint64_t payloadSize) {
  if (!isValidVersion(versions.aio)) return "the AIO version must be 1 to 64 printable characters without blanks";
  for (const std::string* v : {&versions.panel, &versions.flash}) {
    if (!v->empty() && !isValidVersion(*v)) return "versions must be 1 to 64 printable characters without blanks";
  }
  std::vector<uint8_t> header(kMagic, kMagic + 4);
  header.push_back(kFormat);
  appendVersion(header, versions.aio);
  appendVersion(header, versions.panel);
  appendVersion(header, versions.flash);
  appendNumber(header, payloadSize, 8);

  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return "cannot create " + path + ": " + std::strerror(errno);
  Crc32c crc;
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
  crc.update(header);
  // Filler from a fixed xorshift sequence: the same versions and size give the same image.
  std::vector<uint8_t> chunk(64 * 1024);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (uint64_t left = payloadSize; ok && left > 0;) {
    size_t n = left < chunk.size() ? static_cast<size_t>(left) : chunk.size();
    for (size_t i = 0; i < n; ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      chunk[i] = static_cast<uint8_t>(state);
    }
    ok = std::fwrite(chunk.data(), 1, n, out) == n;
    crc.update(std::span<const uint8_t>(chunk.data(), n));
    left -= n;
  }
  std::vector<uint8_t> trailer;
  appendNumber(trailer, crc.value(), 4);
  ok = ok && std::fwrite(trailer.data(), 1, trailer.size(), out) == trailer.size();
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) {
    std::remove(path.c_str());
    return "cannot write " + path;
  }
  return "";
}

void FirmwareReader::feed(std::span<const uint8_t> bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (stage_ == Stage::Bad) return;
    if (stage_ == Stage::Payload) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(need_, bytes.size() - pos));
      crc_.update(bytes.subspan(pos, n));
      pos += n;
      need_ -= n;
      if (need_ == 0) {
        computed_ = crc_.value();
        stage_ = Stage::Checksum;
        need_ = 4;
        number_ = 0;
      }
      continue;
    }
    if (stage_ < Stage::Checksum) crc_.update(bytes.subspan(pos, 1));
    advance(bytes[pos++]);
  }
}

void FirmwareReader::enterText(uint8_t length, Stage text, Stage next) {
  if (length > kMaxVersion) {
    stage_ = Stage::Bad;
    return;
  }
  text_.clear();
  if (length == 0) {
    stage_ = next;
    need_ = next == Stage::Size ? 8 : 0;
    number_ = 0;
    return;
  }
  stage_ = text;
  need_ = length;
}

void FirmwareReader::advance(uint8_t byte) {
  switch (stage_) {
    case Stage::Magic:
      if (static_cast<char>(byte) != kMagic[4 - need_]) {
        stage_ = Stage::Bad;
        return;
      }
      if (--need_ == 0) stage_ = Stage::Format;
      return;
    case Stage::Format:
      stage_ = byte == kFormat ? Stage::AioLength : Stage::Bad;
      return;
    case Stage::AioLength:
      if (byte == 0) {
        stage_ = Stage::Bad;
        return;
      }
      enterText(byte, Stage::Aio, Stage::PanelLength);
      return;
    case Stage::PanelLength:
      enterText(byte, Stage::Panel, Stage::FlashLength);
      return;
    case Stage::FlashLength:
      enterText(byte, Stage::Flash, Stage::Size);
      return;
    case Stage::Aio:
    case Stage::Panel:
    case Stage::Flash: {
      text_ += static_cast<char>(byte);
      if (--need_ > 0) return;
      if (!isValidVersion(text_)) {
        stage_ = Stage::Bad;
        return;
      }
      if (stage_ == Stage::Aio) {
        versions_.aio = text_;
        stage_ = Stage::PanelLength;
      } else if (stage_ == Stage::Panel) {
        versions_.panel = text_;
        stage_ = Stage::FlashLength;
      } else {
        versions_.flash = text_;
        stage_ = Stage::Size;
        need_ = 8;
        number_ = 0;
      }
      return;
    }
    case Stage::Size:
      number_ = (number_ << 8) | byte;
      if (--need_ > 0) return;
      need_ = number_;
      if (need_ == 0) {
        computed_ = crc_.value();
        stage_ = Stage::Checksum;
        need_ = 4;
        number_ = 0;
      } else {
        stage_ = Stage::Payload;
      }
      return;
    case Stage::Checksum:
      number_ = (number_ << 8) | byte;
      if (--need_ == 0) stage_ = Stage::Done;
      return;
    case Stage::Done:
      // Bytes after the checksum: not an image of this format.
      stage_ = Stage::Bad;
      return;
    case Stage::Payload:
    case Stage::Bad:
      return;
  }
}

FirmwareReader::Verdict FirmwareReader::finish() const {
  if (stage_ != Stage::Done) return Verdict::BadFormat;
  return number_ == computed_ ? Verdict::Accepted : Verdict::BadChecksum;
}

}  // namespace printersim
