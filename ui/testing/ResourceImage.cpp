#include "ui/testing/ResourceImage.h"

#include <fstream>
#include <iterator>

#include "ui/ResourceFile.h"

namespace ui::testing {

namespace {
void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<uint16_t>(value));
  put16(out, static_cast<uint16_t>(value >> 16));
}
}  // namespace

void appendResource(std::vector<uint8_t>& image, uint16_t type, uint16_t name, const std::vector<uint8_t>& data) {
  constexpr uint32_t kHeaderSize = 32;
  constexpr uint16_t kMemoryFlags = 0x1030;
  constexpr uint16_t kLanguage = 0x0409;
  put32(image, static_cast<uint32_t>(data.size()));
  put32(image, kHeaderSize);
  put16(image, 0xFFFF);
  put16(image, type);
  put16(image, 0xFFFF);
  put16(image, name);
  put32(image, 0);
  put16(image, kMemoryFlags);
  put16(image, kLanguage);
  put32(image, 0);
  put32(image, 0);
  image.insert(image.end(), data.begin(), data.end());
  while (image.size() % 4) image.push_back(0);
}

std::vector<uint8_t> resourceData(const std::vector<uint8_t>& image, uint16_t type, uint16_t name) {
  std::vector<ResourceEntry> entries;
  std::string error;
  if (!parseResourceFile(image.data(), image.size(), entries, error)) return {};
  for (const ResourceEntry& entry : entries) {
    if (entry.type.is(type) && entry.name.is(name)) return std::vector<uint8_t>(entry.data, entry.data + entry.size);
  }
  return {};
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace ui::testing
