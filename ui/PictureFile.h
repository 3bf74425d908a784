#pragma once
// Reads a picture or clip file whole for its parser, refusing one larger than any picture the
// readers take: a huge or endless file (a device, a pipe) must not be read into memory first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Room for the largest picture within the decoded budget stored in its widest form (32-bit
// pixels take a third more than decoded ones) with its headers; the package's pictures are well
// under a megabyte.
constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;

// False with a message (not naming the file) when it cannot be opened, its size cannot be told
// or is above kMaxPictureFileBytes, or it cannot be read to its end.
bool readPictureFile(const std::wstring& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace ui
