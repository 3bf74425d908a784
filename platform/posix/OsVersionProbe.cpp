#include "platform/OsVersionProbe.h"

#include <sys/utsname.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Text.h"

namespace platform {
namespace {

// Reads the number at `text` (0 when there is none) and moves past it and one '.' after it.
uint32_t takeNumber(const char*& text) {
  char* end = nullptr;
  unsigned long value = *text >= '0' && *text <= '9' ? std::strtoul(text, &end, 10) : 0;
  if (end == nullptr) return 0;
  text = *end == '.' ? end + 1 : end;
  return static_cast<uint32_t>(value);
}

}  // namespace

int queryOsVersion(OsVersionInfo& out) {
  struct utsname system {};
  if (::uname(&system) != 0) return errno;
  // The kernel release, e.g. "6.1.0-18-amd64": major 6, minor 1, build 0.
  const char* release = system.release;
  out.majorVersion = takeNumber(release);
  out.minorVersion = takeNumber(release);
  out.buildNumber = takeNumber(release);
  out.platformId = 2;
  out.name = fromUtf8(system.sysname) + L" " + fromUtf8(system.release);
  return 0;
}

}  // namespace platform
