#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

#include "platform/Text.h"

namespace platform {

int lastError() { return errno; }
void setLastError(int code) { errno = code; }

std::optional<std::wstring> systemMessage(int code) {
  // The GNU strerror_r answers "Unknown error N" for codes without text; that is no text.
  char buffer[256] = {};
  const char* text = strerror_r(code, buffer, sizeof buffer);
  if (text == nullptr || std::strncmp(text, "Unknown error", 13) == 0) {
    errno = EINVAL;
    return std::nullopt;
  }
  return fromUtf8(text);
}

}  // namespace platform
