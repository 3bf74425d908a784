#pragma once
// Builds .res images in memory, entry by entry, as windres lays them out: for tests that need a
// resource the compiler would not write (a truncated template, a broken string table).
#include <cstdint>
#include <string>
#include <vector>

namespace ui::testing {

// Appends one entry with an ordinal type and name and the given data.
void appendResource(std::vector<uint8_t>& image, uint16_t type, uint16_t name, const std::vector<uint8_t>& data);
// The data of the first entry with that ordinal type and name in a windres image; empty if none.
std::vector<uint8_t> resourceData(const std::vector<uint8_t>& image, uint16_t type, uint16_t name);
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace ui::testing
