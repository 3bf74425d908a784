// jex-reg: reads and writes the machine-wide registry hive from the shell.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JexVersion.h"
#include "platform/Registry.h"
#include "platform/SystemError.h"
#include "platform/Text.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFailed = 3;

constexpr const char* kUsage =
    "usage: jex-reg set KEY NAME dword N\n"
    "       jex-reg set KEY NAME sz TEXT\n"
    "       jex-reg get KEY NAME\n"
    "       jex-reg delete KEY [NAME]\n"
    "       jex-reg list\n"
    "       jex-reg import FILE\n"
    "       jex-reg export [KEY] FILE\n"
    "       jex-reg --version | --help\n"
    "KEY is written HKLM\\Software\\... (or HKEY_LOCAL_MACHINE\\...); NAME @ is the key's\n"
    "unnamed value. N is decimal or 0x hex, at most 4294967295.\n"
    "import merges a .reg file (UTF-8, or UTF-16LE as the registry editor writes it) into the\n"
    "hive, all of it or, if it is malformed, none of it. export writes KEY with its subkeys,\n"
    "or the whole hive, to FILE as the registry editor does: UTF-16LE with a byte order mark,\n"
    "CR LF line ends.\n"
    "The hive is $JEX_REGISTRY, else /var/lib/jex/registry.reg.\n"
    "Exit status: 0 done, 1 not found, 2 usage error, 3 the hive or FILE cannot be read or\n"
    "written, or is malformed.\n";

int usageError(const std::string& problem) {
  std::fprintf(stderr, "jex-reg: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

int notAKey(const std::string& argument) {
  return usageError("KEY must start with HKLM\\ or HKEY_LOCAL_MACHINE\\: " + argument);
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b) {
  auto upper = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// "HKLM\Software\Talvern" -> L"Software\\Talvern"; nullopt for any other root.
std::optional<std::wstring> keyBelowRoot(const std::string& argument) {
  std::wstring key = platform::fromUtf8(argument);
  size_t separator = key.find(L'\\');
  std::wstring_view root = std::wstring_view(key).substr(0, separator);
  if (!equalsNoCase(root, L"HKLM") && !equalsNoCase(root, L"HKEY_LOCAL_MACHINE")) return std::nullopt;
  return separator == std::wstring::npos ? std::wstring() : key.substr(separator + 1);
}

std::wstring valueName(const std::string& argument) {
  return argument == "@" ? std::wstring() : platform::fromUtf8(argument);
}

std::optional<uint32_t> parseDword(std::string_view text) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    value = value * base + digit;
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::string describeValue(const platform::RegValue& value) {
  if (value.type == platform::RegType::Dword && value.data.size() == 4) {
    const auto& d = value.data;
    uint32_t number = d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t{d[3]} << 24);
    return std::to_string(number);
  }
  if (value.type == platform::RegType::Sz || value.type == platform::RegType::ExpandSz) {
    if (auto text = value.text()) return platform::toUtf8(*text);
  }
  std::string bytes;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < value.data.size(); ++i) {
    if (i > 0) bytes += ',';
    bytes += kDigits[value.data[i] >> 4];
    bytes += kDigits[value.data[i] & 0xF];
  }
  return bytes;
}

// Creates or empties the file and writes the whole text to it; 0 or an errno value.
int writeFile(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int rc = 0;
  for (size_t done = 0; rc == 0 && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n >= 0) {
      done += static_cast<size_t>(n);
    } else if (errno != EINTR) {
      rc = errno;
    }
  }
  if (::close(fd) != 0 && rc == 0) rc = errno;
  return rc;
}

int failed(const std::string& message) {
  std::fprintf(stderr, "jex-reg: %s\n", message.c_str());
  return kExitFailed;
}

// Turns a registry result into the exit status, telling the user what went wrong.
int finish(const platform::Registry& registry, int rc, const std::string& what) {
  if (rc == 0) return kExitDone;
  if (rc == ENOENT) {
    std::fprintf(stderr, "jex-reg: %s: not found\n", what.c_str());
    return kExitNotFound;
  }
  if (rc == EINVAL) return usageError(what + ": not a valid key or value name");
  return failed(registry.errorText(rc));
}

int importFile(platform::Registry& registry, const std::vector<std::string>& args) {
  if (args.size() != 2) return usageError("import needs one FILE");
  std::string error;
  return registry.importFile(args[1], error) == 0 ? kExitDone : failed(error);
}

int exportFile(const platform::Registry& registry, const std::vector<std::string>& args) {
  if (args.size() != 2 && args.size() != 3) return usageError("export needs an optional KEY and a FILE");
  std::wstring key;
  if (args.size() == 3) {
    auto below = keyBelowRoot(args[1]);
    if (!below) return notAKey(args[1]);
    key = *below;
  }
  std::string text;
  std::string error;
  int rc = registry.exportForRegistryEditor(key, text, error);
  if (rc == ENOENT || rc == EINVAL) return finish(registry, rc, args[1]);
  if (rc != 0) return failed(error);
  const std::string& file = args.back();
  if (int written = writeFile(file, text)) {
    auto reason = platform::systemMessage(written);
    return failed(file + ": " + (reason ? platform::toUtf8(*reason) : "error " + std::to_string(written)));
  }
  return kExitDone;
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usageError("no command given");
  const std::string& command = args[0];
  platform::Registry registry;

  if (command == "list") {
    if (args.size() != 1) return usageError("list takes no arguments");
    std::string text;
    std::string error;
    if (registry.exportText(text, error) != 0) return failed(error);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitDone;
  }
  if (command == "import") return importFile(registry, args);
  if (command == "export") return exportFile(registry, args);
  if (command != "set" && command != "get" && command != "delete") {
    return usageError("unknown command " + command);
  }
  if (args.size() < 2) return usageError(command + " needs a KEY");
  auto key = keyBelowRoot(args[1]);
  if (!key) return notAKey(args[1]);
  std::string what = args[1];

  if (command == "get") {
    if (args.size() != 3) return usageError("get needs KEY and NAME");
    platform::RegValue value;
    int rc = registry.queryValue(*key, valueName(args[2]), value);
    if (rc == 0) std::printf("%s\n", describeValue(value).c_str());
    return finish(registry, rc, what + " " + args[2]);
  }
  if (command == "delete") {
    if (args.size() == 2) {
      if (key->empty()) return usageError("HKEY_LOCAL_MACHINE itself cannot be deleted");
      return finish(registry, registry.deleteKey(*key), what);
    }
    if (args.size() != 3) return usageError("delete needs KEY and at most one NAME");
    return finish(registry, registry.deleteValue(*key, valueName(args[2])), what + " " + args[2]);
  }
  if (args.size() != 5) return usageError("set needs KEY, NAME, a type (dword or sz) and the data");
  platform::RegValue value;
  if (args[3] == "dword") {
    auto number = parseDword(args[4]);
    if (!number) return usageError("not a dword (0 to 4294967295, decimal or 0x hex): " + args[4]);
    value = platform::RegValue::dword(*number);
  } else if (args[3] == "sz") {
    value = platform::RegValue::string(platform::fromUtf8(args[4]));
  } else {
    return usageError("unknown type " + args[3] + "; use dword or sz");
  }
  return finish(registry, registry.setValue(*key, valueName(args[2]), value), what + " " + args[2]);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("jex-reg %s\n", kJexVersion);
    return kExitDone;
  }
  return run(args);
}
