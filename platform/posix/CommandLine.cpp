#include "platform/CommandLine.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>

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

std::vector<std::wstring> processArguments() {
  // The kernel keeps the vector as it was passed to exec: each argument ended by a zero byte.
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\0', start);
    arguments.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  return wideArguments(static_cast<int>(pointers.size()), pointers.data());
}

}  // namespace platform
