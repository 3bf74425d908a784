#pragma once
// Licence texts are written in UTF-8 with LF line ends; the package carries each in its
// language's Windows ANSI code page with CRLF line ends, as a Windows edit control shows it.
#include <optional>
#include <string>

namespace jex_assets {

// The text in `codePage` (an iconv name such as "CP1252" or "CP932"), every LF preceded by CR;
// nullopt when the text is not valid UTF-8 or has a character that the code page lacks.
std::optional<std::string> toAnsiCodePage(const std::string& utf8, const std::string& codePage);

}  // namespace jex_assets
