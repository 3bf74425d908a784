#include "sfx/SfxArchive.h"

#include <zlib.h>

#include <algorithm>

namespace sfx {

uint32_t checksum(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return crc == 0 ? 1 : static_cast<uint32_t>(crc);
}

}  // namespace sfx
