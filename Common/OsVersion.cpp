#include "Common/OsVersion.h"

#include <cstdio>
#include <cstdlib>

#include "Common/Exception.h"
#include "platform/Text.h"

OsVersion::OsVersion(Probe probe) {
  // One probe fills the whole record here, so there is no second, extended query.
  int error = probe(info_);
  if (error != 0) {
    throw Win32Exception(L"OsVersion::OsVersion(): GetVersionEx failed", error, L".\\Common\\OsVersion", 234);
  }
}

bool OsVersion::isNtPlatform() const { return info_.platformId == 2; }

bool OsVersion::isNt5OrLater() const { return info_.platformId == 2 && info_.majorVersion > 4; }

OsVersion makeStartupOsVersion(OsVersion::Probe probe) {
  try {
    return OsVersion(probe);
  } catch (const Win32Exception& e) {
    std::fprintf(stderr, "%s %s\n", platform::toUtf8(e.getMessage()).c_str(),
                 platform::toUtf8(e.getCodeText()).c_str());
    std::fflush(stderr);
    std::_Exit(4);
  }
}

OsVersion* OsVersion::getInstance() {
  static OsVersion instance = makeStartupOsVersion(platform::queryOsVersion);
  return &instance;
}

namespace {

// Made while the module starts, before its entry point runs.
[[maybe_unused]] const OsVersion* const startupInstance = OsVersion::getInstance();

}  // namespace
