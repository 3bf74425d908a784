#pragma once
// How a self-extractor carries its archive: the sfx program followed by one resource (see
// platform/ExecutableResources.h) with this id and name.
#include <cstddef>
#include <cstdint>

namespace sfx {

constexpr uint32_t kArchiveResourceId = 1;
constexpr const char* kArchiveResourceName = "archive.tar";

// The CRC-32 kept in the resource index, so a damaged archive is refused before anything is
// written (the compressed stream itself carries no checksum). Never 0: 0 means "not given".
uint32_t checksum(const uint8_t* data, size_t size);

}  // namespace sfx
