#pragma once
// Where staging finds the packages and how long it lets a self-extractor run. The program
// keeps the defaults; tests point staging at a packed image of their own and shorten the wait.
#include <cstdint>
#include <string>

struct StagingSettings {
  std::wstring imagePath;          // empty: the running program's own file
  uint32_t sfxTimeLimitMs = 90000;
};

StagingSettings& stagingSettings();

// The byte size of an embedded package as the image's index gives it; 0 when the image has no
// such resource (staging then reports a size of 0).
uint32_t embeddedPackageSize(uint32_t id);
