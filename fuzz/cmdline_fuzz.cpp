// The command-line parser: any argument vector (arguments separated by zero bytes, UTF-8) is
// parsed without a crash, and whatever it accepts keeps the settings within their ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Common/CmdLineOpts.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::wstring> arguments;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string_view::npos) end = text.size();
    arguments.push_back(platform::fromUtf8(text.substr(start, end - start)));
    start = end + 1;
  }
  std::vector<const wchar_t*> argv;
  for (const std::wstring& argument : arguments) argv.push_back(argument.c_str());

  CmdLineOpts options;
  const int32_t flag = options.parseCmdLine(static_cast<int32_t>(argv.size()), argv.data());
  if (flag != 0 && flag != 1) std::abort();
  const int32_t appMode = options.getAppMode();
  if (appMode < 1 || appMode > 3 || options.getDialogNum() < 0) std::abort();
  for (const std::wstring& device : options.getDeviceList()) {
    if (device.empty() || device == L" " || device.find(L',') != std::wstring::npos) std::abort();
  }
  return 0;
}
