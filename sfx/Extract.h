#pragma once
// Unpacks a self-extractor's archive (tar, compressed with zstd or gzip) into the current
// directory. Only regular files and directories are accepted, at relative paths that stay
// inside the directory, and each file only with its recorded checksum (sfx/SfxArchive.h);
// anything else stops the extraction with an error before it is written. Each file is read
// back once written: one that is not of its recorded size and checksum stops the extraction.
#include <cstddef>
#include <cstdint>
#include <string>

namespace sfx {

// 0 on success; otherwise 1 and `error` says what was wrong. Files written before a failure
// stay, always inside the current directory.
int extractHere(const uint8_t* archive, size_t size, std::string& error);

}  // namespace sfx
