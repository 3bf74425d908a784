#include "tools/jex-assets/LicenceText.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace jex_assets {

std::optional<std::string> toAnsiCodePage(const std::string& utf8, const std::string& codePage) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }

  iconv_t converter = iconv_open(codePage.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // A double-byte code page needs at most two bytes per character, UTF-8 at least one.
  std::vector<char> output(crlf.size() * 2 + 1);
  char* in = crlf.data();
  size_t inLeft = crlf.size();
  char* out = output.data();
  size_t outLeft = output.size();
  const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(output.data(), out);
}

}  // namespace jex_assets
