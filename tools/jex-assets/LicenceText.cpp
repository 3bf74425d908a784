#include "tools/jex-assets/LicenceText.h"

#include "platform/CodePage.h"

namespace jex_assets {

std::optional<std::string> toAnsiCodePage(const std::string& utf8, const std::string& codePage) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  return platform::encodeCodePage(crlf, codePage);
}

}  // namespace jex_assets
