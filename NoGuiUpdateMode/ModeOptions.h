#pragma once
// The options that only the non-interactive mode reads. The program's parser takes its six
// options and logs anything else (skipping the value after it), so these reach the mode through
// the process's own argument vector:
//   -p N        update up to N devices at once (1 to 64; default 1, one after another)
//   -o json     JSON lines on the standard output instead of the console text
//   -g SECONDS  grace period before devices that failed late are asked again (default 60)
// Devices that failed late are asked again only in runs that name -p or -g: a command line
// without them runs exactly as before these options existed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nogui {

struct ModeOptions {
  static constexpr int32_t kMaxParallel = 64;
  static constexpr int32_t kMaxGraceSeconds = 86400;

  int32_t parallel = 1;
  bool json = false;
  int32_t graceSeconds = 60;
  // -p or -g was given.
  bool checkLateReturns = false;
};

// Reads `arguments` (element 0 the program path) in the program's grammar: every option takes
// the next argument as its value. The last value of an option wins. On an invalid or missing
// value: nullopt, and `error` says which and why in one sentence.
std::optional<ModeOptions> readModeOptions(const std::vector<std::wstring>& arguments, std::wstring& error);

}  // namespace nogui
