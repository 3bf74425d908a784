#include "JEXComm/Protocol.h"

#include <algorithm>
#include <cstring>

namespace jexcomm {

namespace {

constexpr uint8_t kMagic0 = 'J';
constexpr uint8_t kMagic1 = 'X';

// One length byte and the text, cut at kMaxText bytes.
void appendShortText(std::vector<uint8_t>& out, const std::string& text) {
  size_t n = std::min<size_t>(text.size(), kMaxText);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads one length-prefixed text at `pos`; nullopt when the payload ends inside it.
std::optional<std::string> takeShortText(std::span<const uint8_t> payload, size_t& pos) {
  if (pos >= payload.size()) return std::nullopt;
  size_t n = payload[pos++];
  if (payload.size() - pos < n) return std::nullopt;
  std::string text(reinterpret_cast<const char*>(payload.data() + pos), n);
  pos += n;
  return text;
}

}  // namespace

std::optional<uint32_t> maxPayload(uint8_t type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::Hello:
    case FrameType::Ping:
    case FrameType::FileEnd:
    case FrameType::Pong:
    case FrameType::FileReady:
      return 0;
    case FrameType::Command:
      return kMaxCommand;
    case FrameType::CommandReply:
      return kMaxCommandReply;
    case FrameType::FileBegin:
      return 8 + 1 + kMaxText;
    case FrameType::FileData:
      return kMaxFileChunk;
    case FrameType::HelloReply:
      return 3 * (1 + kMaxText);
    case FrameType::FileResult:
      return 1 + 1 + kMaxText;
    case FrameType::Error:
      return kMaxText;
  }
  return std::nullopt;
}

DecodedHeader decodeHeader(std::span<const uint8_t, kHeaderSize> bytes) {
  DecodedHeader result;
  if (bytes[0] != kMagic0 || bytes[1] != kMagic1) {
    result.error = HeaderError::BadMagic;
    return result;
  }
  if (bytes[2] != kProtocolVersion) {
    result.error = HeaderError::BadVersion;
    return result;
  }
  std::optional<uint32_t> limit = maxPayload(bytes[3]);
  if (!limit) {
    result.error = HeaderError::UnknownType;
    return result;
  }
  uint32_t length = (uint32_t{bytes[4]} << 24) | (uint32_t{bytes[5]} << 16) | (uint32_t{bytes[6]} << 8) | bytes[7];
  if (length > *limit) {
    result.error = HeaderError::TooLong;
    return result;
  }
  result.header.type = static_cast<FrameType>(bytes[3]);
  result.header.length = length;
  return result;
}

void encodeHeader(FrameType type, uint32_t length, std::span<uint8_t, kHeaderSize> out) {
  out[0] = kMagic0;
  out[1] = kMagic1;
  out[2] = kProtocolVersion;
  out[3] = static_cast<uint8_t>(type);
  out[4] = static_cast<uint8_t>(length >> 24);
  out[5] = static_cast<uint8_t>(length >> 16);
  out[6] = static_cast<uint8_t>(length >> 8);
  out[7] = static_cast<uint8_t>(length);
}

std::vector<uint8_t> encodeFrame(FrameType type, std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame(kHeaderSize + payload.size());
  encodeHeader(type, static_cast<uint32_t>(payload.size()), std::span<uint8_t, kHeaderSize>(frame.data(), kHeaderSize));
  std::copy(payload.begin(), payload.end(), frame.begin() + kHeaderSize);
  return frame;
}

const char* describe(HeaderError error) {
  switch (error) {
    case HeaderError::None:
      return "no error";
    case HeaderError::BadMagic:
      return "not a frame of this protocol";
    case HeaderError::BadVersion:
      return "unsupported protocol version";
    case HeaderError::UnknownType:
      return "unknown frame type";
    case HeaderError::TooLong:
      return "frame longer than its type allows";
  }
  return "unknown error";
}

std::span<uint8_t> FrameDecoder::space(size_t size) {
  if (capacity_ - end_ < size) {
    // Move what is left to the front; grow when that is not enough. Room for several frames
    // keeps the moves rare.
    size_t kept = end_ - begin_;
    if (capacity_ < kept + size) {
      size_t capacity = std::max(kept + size, 4 * size);
      auto data = std::make_unique_for_overwrite<uint8_t[]>(capacity);
      if (kept > 0) std::memcpy(data.get(), data_.get() + begin_, kept);
      data_ = std::move(data);
      capacity_ = capacity;
    } else if (kept > 0) {
      std::memmove(data_.get(), data_.get() + begin_, kept);
    }
    begin_ = 0;
    end_ = kept;
  }
  return std::span<uint8_t>(data_.get() + end_, size);
}

void FrameDecoder::commit(size_t received) { end_ = std::min(end_ + received, capacity_); }

void FrameDecoder::feed(std::span<const uint8_t> bytes) {
  if (error_ != HeaderError::None || bytes.empty()) return;
  std::span<uint8_t> room = space(bytes.size());
  std::memcpy(room.data(), bytes.data(), bytes.size());
  commit(bytes.size());
}

FrameDecoder::Status FrameDecoder::next(FrameView& frame) {
  if (error_ != HeaderError::None) return Status::Error;
  if (buffered() < kHeaderSize) return Status::NeedMore;
  DecodedHeader decoded = decodeHeader(std::span<const uint8_t, kHeaderSize>(data_.get() + begin_, kHeaderSize));
  if (decoded.error != HeaderError::None) {
    error_ = decoded.error;
    begin_ = end_ = 0;
    return Status::Error;
  }
  if (buffered() - kHeaderSize < decoded.header.length) return Status::NeedMore;
  frame.type = decoded.header.type;
  frame.payload = std::span<const uint8_t>(data_.get() + begin_ + kHeaderSize, decoded.header.length);
  begin_ += kHeaderSize + decoded.header.length;
  return Status::Frame;
}

std::vector<uint8_t> encodeIdentity(const DeviceIdentity& identity) {
  std::vector<uint8_t> out;
  appendShortText(out, identity.name);
  appendShortText(out, identity.model);
  appendShortText(out, identity.serial);
  return out;
}

std::optional<DeviceIdentity> decodeIdentity(std::span<const uint8_t> payload) {
  size_t pos = 0;
  auto name = takeShortText(payload, pos);
  auto model = takeShortText(payload, pos);
  auto serial = takeShortText(payload, pos);
  if (!name || !model || !serial || pos != payload.size()) return std::nullopt;
  return DeviceIdentity{*name, *model, *serial};
}

std::vector<uint8_t> encodeFileOffer(const FileOffer& offer) {
  std::vector<uint8_t> out;
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(offer.size >> shift));
  appendShortText(out, offer.name);
  return out;
}

std::optional<FileOffer> decodeFileOffer(std::span<const uint8_t> payload) {
  if (payload.size() < 9) return std::nullopt;
  FileOffer offer;
  for (size_t i = 0; i < 8; ++i) offer.size = (offer.size << 8) | payload[i];
  size_t pos = 8;
  auto name = takeShortText(payload, pos);
  if (!name || name->empty() || pos != payload.size()) return std::nullopt;
  // A bare name only: the receiving side must never see a path.
  if (name->find('/') != std::string::npos || name->find('\0') != std::string::npos) return std::nullopt;
  offer.name = *name;
  return offer;
}

std::vector<uint8_t> encodeFileResult(const FileResult& result) {
  std::vector<uint8_t> out{static_cast<uint8_t>(result.verdict)};
  appendShortText(out, result.text);
  return out;
}

std::optional<FileResult> decodeFileResult(std::span<const uint8_t> payload) {
  if (payload.empty() || payload[0] > static_cast<uint8_t>(FileVerdict::SizeMismatch)) return std::nullopt;
  FileResult result;
  result.verdict = static_cast<FileVerdict>(payload[0]);
  size_t pos = 1;
  auto text = takeShortText(payload, pos);
  if (!text || pos != payload.size()) return std::nullopt;
  result.text = *text;
  return result;
}

std::vector<uint8_t> encodeText(const std::string& text) {
  size_t n = std::min<size_t>(text.size(), kMaxText);
  return std::vector<uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string decodeText(std::span<const uint8_t> payload) {
  size_t n = std::min<size_t>(payload.size(), kMaxText);
  return std::string(reinterpret_cast<const char*>(payload.data()), n);
}

}  // namespace jexcomm
