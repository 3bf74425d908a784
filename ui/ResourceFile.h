#pragma once
// A compiled Windows resource file (.res): a sequence of entries, each a header (data size,
// header size, type, name, data version, memory flags, language, version, characteristics)
// followed by its data, every header and every data block starting on a 4-byte boundary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Resource types the dialogs use.
constexpr uint16_t kResourceTypeDialog = 5;  // RT_DIALOG
constexpr uint16_t kResourceTypeString = 6;  // RT_STRING

// A resource type or name: a 16-bit ordinal or a UTF-16 name.
struct ResourceId {
  bool isOrdinal = true;
  uint16_t ordinal = 0;
  std::u16string name;

  bool is(uint16_t value) const { return isOrdinal && ordinal == value; }
  // "5" for an ordinal, "\"NAME\"" for a name (non-ASCII units as '?'), for error messages.
  std::string describe() const;
};

struct ResourceEntry {
  ResourceId type;
  ResourceId name;
  uint32_t dataVersion = 0;
  uint16_t memoryFlags = 0;
  uint16_t languageId = 0;
  uint32_t version = 0;
  uint32_t characteristics = 0;
  // Points into the parsed bytes, which must outlive the entry.
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Reads every entry of a .res image. On malformed input returns false with a message that names
// the entry (its position and, once read, its type and name) and what was wrong.
bool parseResourceFile(const uint8_t* data, size_t size, std::vector<ResourceEntry>& entries, std::string& error);

}  // namespace ui
