#pragma once
// Resource texts are UTF-16; the system's texts are wide strings (UTF-32 on Linux).
#include <string>
#include <string_view>

namespace ui {

// Surrogate pairs become one character; a lone surrogate becomes U+FFFD.
std::wstring wideFromUtf16(std::u16string_view text);

}  // namespace ui
