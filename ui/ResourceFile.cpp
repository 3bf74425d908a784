#include "ui/ResourceFile.h"

#include "ui/ByteReader.h"

namespace ui {

namespace {

// DataSize and HeaderSize, then at least two ordinals (4 bytes each), then the fixed tail.
constexpr size_t kFixedTailSize = 16;
constexpr size_t kMinimumHeaderSize = 8 + 4 + 4 + kFixedTailSize;
constexpr uint16_t kOrdinalMarker = 0xFFFF;

bool readId(ByteReader& in, ResourceId& id) {
  uint16_t first = 0;
  if (!in.u16(first)) return false;
  if (first == kOrdinalMarker) {
    id.isOrdinal = true;
    id.name.clear();
    return in.u16(id.ordinal);
  }
  id.isOrdinal = false;
  id.ordinal = 0;
  std::u16string rest;
  if (first == 0) {
    id.name.clear();
    return true;
  }
  if (!in.zeroTerminated(rest)) return false;
  id.name = std::u16string(1, static_cast<char16_t>(first)) + rest;
  return true;
}

std::string entryName(size_t index, size_t offset) {
  return "resource entry " + std::to_string(index) + " at offset " + std::to_string(offset);
}

}  // namespace

std::string ResourceId::describe() const {
  if (isOrdinal) return std::to_string(ordinal);
  std::string text = "\"";
  for (char16_t unit : name) text.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
  return text + "\"";
}

bool parseResourceFile(const uint8_t* data, size_t size, std::vector<ResourceEntry>& entries, std::string& error) {
  entries.clear();
  size_t offset = 0;
  for (size_t index = 0; offset < size; ++index) {
    ByteReader header(data + offset, size - offset);
    uint32_t dataSize = 0;
    uint32_t headerSize = 0;
    if (!header.u32(dataSize) || !header.u32(headerSize)) {
      error = entryName(index, offset) + ": header truncated";
      return false;
    }
    if (headerSize < kMinimumHeaderSize || headerSize > size - offset) {
      error = entryName(index, offset) + ": header size " + std::to_string(headerSize) + " out of range";
      return false;
    }
    ByteReader fields(data + offset, headerSize);
    fields.skip(8);
    ResourceEntry entry;
    if (!readId(fields, entry.type) || !readId(fields, entry.name)) {
      error = entryName(index, offset) + ": type or name runs past the header";
      return false;
    }
    const std::string named = entryName(index, offset) + " (type " + entry.type.describe() + ", name " +
                              entry.name.describe() + ")";
    if (!fields.alignTo4() || !fields.u32(entry.dataVersion) || !fields.u16(entry.memoryFlags) ||
        !fields.u16(entry.languageId) || !fields.u32(entry.version) || !fields.u32(entry.characteristics)) {
      error = named + ": header truncated";
      return false;
    }
    if (dataSize > size - offset - headerSize) {
      error = named + ": data of " + std::to_string(dataSize) + " bytes runs past the end of the file";
      return false;
    }
    entry.data = data + offset + headerSize;
    entry.size = dataSize;
    entries.push_back(std::move(entry));
    const size_t end = offset + headerSize + dataSize;
    offset = end + (4 - end % 4) % 4;
  }
  return true;
}

}  // namespace ui
