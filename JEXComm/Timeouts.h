#pragma once
// Every exchange with a device is bounded, so a dead or misbehaving peer never hangs the caller.
#include <chrono>
#include <cstddef>

namespace jexcomm {

struct Timeouts {
  using ms = std::chrono::milliseconds;
  ms connect{800};      // a TCP connection to a device
  ms verify{900};       // all of verifyDevice, connection included: answers within a second
  ms reply{5000};       // a command's reply, or the device's readiness for a file
  ms fileStall{5000};   // a file transfer that makes no progress for this long is given up
  ms fileResult{15000}; // the device's verdict once the whole file is sent
  ms probe{700};        // discovery: connection and identity of one address
  ms resolve{800};      // looking up a host name
  size_t probesInFlight = 128;  // discovery: connections open at once
};

}  // namespace jexcomm
