// jex-pack: makes a distributable jex from the runtime and two package directories.
//   jex-pack --runtime PATH --package DIR --common DIR -o OUT [--sfx PATH]
// The self-extractor stub defaults to the "sfx" program beside jex-pack.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "program/packing/Packing.h"

namespace {

int usage(const char* problem) {
  std::fprintf(stderr,
               "jex-pack: %s\nusage: jex-pack --runtime PATH --package DIR --common DIR -o OUT [--sfx PATH]\n",
               problem);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string runtime, packageDir, commonDir, out, sfx;
  for (int i = 1; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage(("missing value for " + option).c_str());
    std::string* target = option == "--runtime" ? &runtime
                          : option == "--package" ? &packageDir
                          : option == "--common"  ? &commonDir
                          : option == "-o"        ? &out
                          : option == "--sfx"     ? &sfx
                                                  : nullptr;
    if (target == nullptr) return usage(("unknown option " + option).c_str());
    *target = argv[i + 1];
  }
  if (runtime.empty() || packageDir.empty() || commonDir.empty() || out.empty()) {
    return usage("--runtime, --package, --common and -o are required");
  }
  if (sfx.empty()) sfx = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sfx").string();

  pack::ProgramParts parts;
  parts.packageDir = packageDir;
  parts.commonDir = commonDir;
  std::string error;
  if (!pack::readFile(runtime, parts.runtime, error) || !pack::readFile(sfx, parts.sfx, error) ||
      !pack::packProgram(parts, out, error)) {
    std::fprintf(stderr, "jex-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
