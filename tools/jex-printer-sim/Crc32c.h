#pragma once
// CRC-32C (the Castagnoli polynomial, reflected 0x82F63B78), computed in pieces so a firmware
// image can be checked while it streams in. Processors with the SSE4.2 CRC instruction compute
// it in hardware, fast enough to keep up with a loopback transfer; others use tables.
#include <cstddef>
#include <cstdint>
#include <span>

namespace printersim {

class Crc32c {
 public:
  void update(std::span<const uint8_t> bytes);
  uint32_t value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace printersim
