#pragma once
// The platform's error codes (errno values) and their English text.
#include <optional>
#include <string>

namespace platform {

// The calling thread's last error, as left by the latest failed platform call.
int lastError();
void setLastError(int code);

// The system's English text for a code; nullopt (with the last error set) when the system
// has no text for it.
std::optional<std::wstring> systemMessage(int code);

}  // namespace platform
