// jex-pack: makes a distributable jex from the runtime and two package directories.
//   jex-pack --package DIR -o OUT [--runtime PATH] [--common DIR] [--sfx PATH]
// The runtime, the common directory and the self-extractor stub default to the installed ones:
// lib/jex/ beside the directory that holds jex-pack (/usr/bin/jex-pack: /usr/lib/jex/).
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "JexVersion.h"
#include "program/packing/Packing.h"

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: jex-pack --package DIR -o OUT [--runtime PATH] [--common DIR] [--sfx PATH]\n"
    "       jex-pack --version | --help\n"
    "Makes the updater OUT: the runtime with the package directory DIR (its config.ini, firmware\n"
    "and Updater.so) and the common directory appended.\n"
    "  --runtime PATH  the runtime (default %s/jex-runtime)\n"
    "  --common DIR    the common directory (default %s/common)\n"
    "  --sfx PATH      the self-extractor stub (default %s/sfx)\n";

int usage(const fs::path& installed, const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "jex-pack: %s\n", problem);
  const std::string dir = installed.string();
  std::fprintf(problem != nullptr ? stderr : stdout, kUsage, dir.c_str(), dir.c_str(), dir.c_str());
  return problem != nullptr ? 2 : 0;
}

// Where the installed runtime, stub and common directory lie.
fs::path installedDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "lib" / "jex").lexically_normal();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path installed = installedDir();
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("jex-pack %s\n", kJexVersion);
    return 0;
  }
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    return usage(installed, nullptr);
  }
  std::string runtime, packageDir, commonDir, out, sfx;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    std::string* target = option == "--runtime" ? &runtime
                          : option == "--package" ? &packageDir
                          : option == "--common"  ? &commonDir
                          : option == "-o"        ? &out
                          : option == "--sfx"     ? &sfx
                                                  : nullptr;
    if (target == nullptr) return usage(installed, ("unknown option " + option).c_str());
    if (i + 1 >= argc) return usage(installed, ("missing value for " + option).c_str());
    *target = argv[i + 1];
  }
  if (packageDir.empty() || out.empty()) return usage(installed, "--package and -o are required");
  // A default that is not installed is named with the option that replaces it.
  for (auto [path, option, name] : {std::tuple{&runtime, "--runtime", "jex-runtime"},
                                    std::tuple{&commonDir, "--common", "common"}, std::tuple{&sfx, "--sfx", "sfx"}}) {
    if (!path->empty()) continue;
    *path = (installed / name).string();
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
      std::fprintf(stderr, "jex-pack: %s is not installed; give %s\n", path->c_str(), option);
      return 1;
    }
  }

  packing::ProgramParts parts;
  parts.packageDir = packageDir;
  parts.commonDir = commonDir;
  std::string error;
  if (!packing::readFile(runtime, parts.runtime, error) || !packing::readFile(sfx, parts.sfx, error) ||
      !packing::packProgram(parts, out, error)) {
    std::fprintf(stderr, "jex-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
