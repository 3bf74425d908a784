#pragma once
// What the language libraries' tests check against: the languages the build makes (JEX_LANGUAGES,
// comma-separated, from lang/CMakeLists.txt), where it puts their libraries, and the string
// numbers every library must hold.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lang/LanguageLibraryName.h"

namespace lang_testing {

inline std::vector<std::string> builtLanguages() {
  std::vector<std::string> codes;
  std::stringstream list(JEX_LANGUAGES);
  for (std::string code; std::getline(list, code, ',');) codes.push_back(code);
  return codes;
}

// The library of language `code` below `dir`: a common directory, or the build's (JEX_LANG_DIR).
inline std::filesystem::path languageLibrary(const std::filesystem::path& dir, const std::string& code) {
  return dir / code / languageLibraryName();
}

inline std::vector<uint32_t> contractStrings() {
  std::vector<uint32_t> ids = {1005};
  for (uint32_t id = 1009; id <= 1036; ++id) ids.push_back(id);
  for (uint32_t id = 1043; id <= 1065; ++id) ids.push_back(id);
  for (uint32_t id = 1068; id <= 1076; ++id) ids.push_back(id);
  return ids;
}

}  // namespace lang_testing
