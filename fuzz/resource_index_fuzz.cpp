// The index of resources appended to an executable (the program's packages, a self-extractor's
// archive): any bytes either give no index or entries that lie inside the file before the
// index; an index made again from those entries reads back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ExecutableResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<platform::ResourceEntry> entries;
  if (!platform::parseResourceIndex(data, size, size, entries)) return 0;
  const uint64_t indexOffset = size - platform::kResourceTrailerSize - entries.size() * platform::kResourceEntrySize;
  for (const platform::ResourceEntry& entry : entries) {
    if (entry.offset > indexOffset || entry.size > indexOffset - entry.offset) std::abort();
    if (entry.name.size() > platform::kResourceNameMax) std::abort();
  }
  std::vector<uint8_t> again(data, data + indexOffset);
  const std::string index = platform::makeResourceIndex(indexOffset, entries);
  again.insert(again.end(), index.begin(), index.end());
  std::vector<platform::ResourceEntry> reread;
  if (!platform::parseResourceIndex(again.data(), again.size(), again.size(), reread)) std::abort();
  if (reread.size() != entries.size()) std::abort();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (reread[i].id != entries[i].id || reread[i].name != entries[i].name || reread[i].offset != entries[i].offset ||
        reread[i].size != entries[i].size || reread[i].checksum != entries[i].checksum) {
      std::abort();
    }
  }
  return 0;
}
