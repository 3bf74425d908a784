#include "JEXComm/DeviceLink.h"

#include <cerrno>

namespace jexcomm {

int DeviceLink::connectIfNeeded(Deadline connectBy) {
  if (socket_.isOpen() && !socket_.isStale()) return 0;
  return socket_.connect(endpoint_, connectBy);
}

int DeviceLink::sendFrame(FrameType type, std::span<const uint8_t> payload, Deadline deadline) {
  uint8_t header[kHeaderSize];
  encodeHeader(type, static_cast<uint32_t>(payload.size()), header);
  iovec pieces[2] = {{header, kHeaderSize}, {const_cast<uint8_t*>(payload.data()), payload.size()}};
  int error = socket_.send(std::span<const iovec>(pieces, payload.empty() ? 1 : 2), deadline);
  if (error != 0) drop();
  return error;
}

int DeviceLink::receiveFrame(FrameType expected, Frame& reply, Deadline deadline) {
  uint8_t header[kHeaderSize];
  int error = socket_.receive(header, deadline);
  if (error == 0) {
    DecodedHeader decoded = decodeHeader(header);
    if (decoded.error != HeaderError::None ||
        (decoded.header.type != expected && decoded.header.type != FrameType::Error)) {
      error = EPROTO;
    } else {
      reply.type = decoded.header.type;
      reply.payload.resize(decoded.header.length);
      error = socket_.receive(reply.payload, deadline);
      if (error == 0 && reply.type == FrameType::Error) error = EREMOTEIO;
    }
  }
  // After an Error frame the stream is still in step; after anything else it is not.
  if (error != 0 && error != EREMOTEIO) drop();
  return error;
}

int DeviceLink::request(FrameType type, std::span<const uint8_t> payload, FrameType expected, Frame& reply,
                        Deadline connectBy, Deadline replyBy, bool idempotent) {
  bool reused = socket_.isOpen() && !socket_.isStale();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (int error = connectIfNeeded(connectBy)) return error;
    int error = sendFrame(type, payload, replyBy);
    if (error == 0) error = receiveFrame(expected, reply, replyBy);
    // A kept connection may have died unseen since its last use (the device restarted).
    bool retry = error != 0 && error != ETIMEDOUT && error != EREMOTEIO && reused && idempotent;
    if (!retry) return error;
    reused = false;
  }
  return ECONNRESET;
}

}  // namespace jexcomm
