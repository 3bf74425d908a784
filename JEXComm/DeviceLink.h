#pragma once
// One connection to one device, carrying frames of the wire protocol. Any failure (time-out,
// reset, malformed or unexpected frame) closes the connection, so a late or half-read reply
// can never be taken for the answer to a later request; the next request connects afresh.
#include <cstdint>
#include <span>

#include "JEXComm/Endpoint.h"
#include "JEXComm/Protocol.h"
#include "JEXComm/Socket.h"

namespace jexcomm {

class DeviceLink {
 public:
  explicit DeviceLink(const Endpoint& endpoint) : endpoint_(endpoint) {}

  const Endpoint& endpoint() const { return endpoint_; }
  bool isConnected() const { return socket_.isOpen(); }

  // Sends a request and receives its reply, which must be of type `expected` (an Error frame
  // gives EREMOTEIO, with the frame in `reply`). Connects first when needed, by `connectBy`.
  // A request that may safely be sent twice (`idempotent`) is sent once more on a fresh
  // connection when a kept connection turns out to be dead. 0 or an errno value.
  int request(FrameType type, std::span<const uint8_t> payload, FrameType expected, Frame& reply, Deadline connectBy,
              Deadline replyBy, bool idempotent);

  // The pieces of a request, for callers that stream (files). 0 or an errno value.
  int connectIfNeeded(Deadline connectBy);
  int sendFrame(FrameType type, std::span<const uint8_t> payload, Deadline deadline);
  int receiveFrame(FrameType expected, Frame& reply, Deadline deadline);
  void drop() { socket_.close(); }

 private:
  Endpoint endpoint_;
  Socket socket_;
};

}  // namespace jexcomm
