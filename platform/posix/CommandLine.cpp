#include "platform/CommandLine.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "platform/Text.h"

namespace platform {
namespace {

bool decode(const char* text, std::wstring& out) {
  std::mbstate_t state{};
  const char* source = text;
  size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
  if (length == static_cast<size_t>(-1)) return false;
  out.assign(length, L'\0');
  state = std::mbstate_t{};
  source = text;
  std::mbsrtowcs(out.data(), &source, length, &state);
  return true;
}

}  // namespace

std::vector<std::wstring> wideArguments(int argc, const char* const argv[]) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");
  std::vector<std::wstring> arguments;
  for (int i = 0; i < argc; ++i) {
    std::wstring argument;
    if (!decode(argv[i], argument)) argument = fromUtf8(argv[i]);
    arguments.push_back(std::move(argument));
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return arguments;
}

}  // namespace platform
