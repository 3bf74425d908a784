#pragma once
// The running system's version, in the shape of the Windows version record.
#include <cstdint>
#include <string>

namespace platform {

struct OsVersionInfo {
  uint32_t majorVersion = 0;
  uint32_t minorVersion = 0;
  uint32_t buildNumber = 0;
  // 2 for the platform that has per-object access lists (always so here: permission bits).
  uint32_t platformId = 0;
  std::wstring name;  // e.g. L"Linux 6.1.0"
};

// 0 or an errno value.
int queryOsVersion(OsVersionInfo& out);

}  // namespace platform
