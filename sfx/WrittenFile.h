#pragma once
// The check of a file the self-extractor has written, against what its archive records: a
// regular file of the recorded size whose content has the recorded checksum. A write that
// failed part-way (a full file system) can leave a file of the full size with a hole where the
// data should be; only the content tells.
#include <cstdint>
#include <string>

namespace sfx {

// 0 when the file at `path` (relative to the current directory; a link is not followed) has
// `size` bytes with checksum `expected` (sfx/SfxArchive.h); otherwise 1, and `error` says what
// differs.
int checkWrittenFile(const std::string& path, uint64_t size, uint32_t expected, std::string& error);

}  // namespace sfx
