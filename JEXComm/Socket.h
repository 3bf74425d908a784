#pragma once
// A TCP connection whose every operation ends by a deadline. The socket is non-blocking and
// all waiting is done in poll, so nothing here can hang past the deadline it was given.
#include <sys/uio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "JEXComm/Endpoint.h"
#include "platform/OwnedFd.h"

namespace jexcomm {

using Deadline = std::chrono::steady_clock::time_point;

class Socket {
 public:
  Socket() = default;

  // 0, or the errno value that stopped it (ETIMEDOUT when the deadline passed).
  int connect(const Endpoint& endpoint, Deadline deadline);
  bool isOpen() const { return fd_.valid(); }
  void close();

  // Sends every byte of the pieces, in order. 0 or an errno value.
  int send(std::span<const iovec> pieces, Deadline deadline);
  // Fills `out` completely. 0, ECONNRESET when the peer closed the connection first, or
  // another errno value.
  int receive(std::span<uint8_t> out, Deadline deadline);
  // True when an idle connection can no longer be used: the peer closed or reset it, or sent
  // something nobody asked for.
  bool isStale() const;

 private:
  int waitFor(short events, Deadline deadline) const;

  platform::OwnedFd fd_;
};

}  // namespace jexcomm
