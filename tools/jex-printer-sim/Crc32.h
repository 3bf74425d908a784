#pragma once
// CRC-32 (the reflected 0xEDB88320 polynomial, as zip and Ethernet use it), computed in
// pieces so a firmware image can be checked while it streams in.
#include <cstddef>
#include <cstdint>
#include <span>

namespace printersim {

class Crc32 {
 public:
  void update(std::span<const uint8_t> bytes);
  uint32_t value() const { return ~state_; }

 private:
  uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace printersim
