#pragma once
// Licence texts are 8-bit text in the ANSI code page of the language they are written in; Linux
// has no system ANSI code page, so the language tag of the file name ("EU1-A-JA.txt": "JA")
// picks it. Tags compare without regard to case; a tag the wizard does not know reads as Western.
#include <string>

namespace wizard {

// The iconv name of the code page: "CP1252", "CP932", ...
std::string licenceCodePage(const std::wstring& path);

}  // namespace wizard
