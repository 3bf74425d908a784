#pragma once
// String tables (RT_STRING): block n holds strings (n-1)*16 .. n*16-1, each a 16-bit length
// followed by that many UTF-16 units; a length of 0 means the string is absent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ui {

constexpr uint32_t kStringsPerBlock = 16;

using StringBlock = std::array<std::optional<std::wstring>, kStringsPerBlock>;

// False with a message when the block is truncated; bytes after the sixteenth string are padding.
bool parseStringBlock(const uint8_t* data, size_t size, StringBlock& out, std::string& error);

}  // namespace ui
