// Every language library holds every dialog template and string the wizard asks for, in the
// compiled resource file that windres wrote, and hands out exactly that file. The resource
// headers are read just far enough to list the entries; the templates themselves are the dialog
// layer's to parse.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/testing/LanguageContract.h"
#include "platform/DynamicLibrary.h"
#include "platform/Text.h"

namespace {

constexpr std::uint16_t kDialogType = 5;
constexpr std::uint16_t kStringType = 6;
constexpr std::uint16_t kOrdinalMarker = 0xFFFF;

const std::set<std::uint16_t> kTemplates = {102, 129, 130, 131, 132, 133, 134, 135, 136, 137};

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
  return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

struct Resources {
  std::map<std::uint16_t, std::vector<unsigned char>> dialogs;
  std::map<std::uint16_t, std::wstring> strings;
  std::vector<std::string> faults;
};

// Reads the ordinal type or name at `at`; named entries count as a fault (the contract numbers
// everything).
bool readOrdinal(const std::vector<unsigned char>& b, std::size_t& at, std::uint16_t& value) {
  if (u16(b, at) != kOrdinalMarker) return false;
  value = u16(b, at + 2);
  at += 4;
  return true;
}

void readStringBlock(const std::vector<unsigned char>& b, std::size_t at, std::size_t end,
                     std::uint16_t block, Resources& out) {
  for (std::uint16_t i = 0; i < 16; ++i) {
    const std::uint16_t length = u16(b, at);
    at += 2;
    if (at + length * 2u > end) {
      out.faults.push_back("string block " + std::to_string(block) + " runs past its data");
      return;
    }
    std::wstring text;
    for (std::uint16_t c = 0; c < length; ++c) text += static_cast<wchar_t>(u16(b, at + c * 2u));
    at += length * 2u;
    if (length != 0) out.strings[static_cast<std::uint16_t>((block - 1) * 16 + i)] = text;
  }
}

Resources readResources(const std::vector<unsigned char>& b) {
  Resources out;
  std::size_t at = 0;
  while (at + 8 <= b.size()) {
    const std::uint32_t dataSize = u32(b, at);
    const std::uint32_t headerSize = u32(b, at + 4);
    const std::size_t data = at + headerSize;
    if (headerSize < 16 || data + dataSize > b.size()) {
      out.faults.push_back("entry at " + std::to_string(at) + " runs past the file");
      break;
    }
    std::size_t field = at + 8;
    std::uint16_t type = 0;
    std::uint16_t name = 0;
    if (!readOrdinal(b, field, type) || !readOrdinal(b, field, name)) {
      out.faults.push_back("entry at " + std::to_string(at) + " is named, not numbered");
    } else if (type == kDialogType) {
      // An extended template starts with version 1 and the signature 0xFFFF.
      if (dataSize < 4 || u16(b, data) != 1 || u16(b, data + 2) != 0xFFFF) {
        out.faults.push_back("dialog " + std::to_string(name) + " is not an extended template");
      }
      out.dialogs[name].assign(b.begin() + static_cast<std::ptrdiff_t>(data),
                               b.begin() + static_cast<std::ptrdiff_t>(data + dataSize));
    } else if (type == kStringType) {
      readStringBlock(b, data, data + dataSize, name, out);
    }
    at = (data + dataSize + 3) & ~std::size_t{3};
  }
  return out;
}

std::string resPath(const std::string& code) { return std::string(JEX_LANG_BUILD_DIR) + "/" + code + "/lang.res"; }

TEST(LanguageLibraries, EveryLanguageHoldsEveryTemplateAndString) {
  const auto wantedStrings = lang_testing::contractStrings();
  for (const auto& code : lang_testing::builtLanguages()) {
    SCOPED_TRACE(code);
    const auto bytes = readFile(resPath(code));
    ASSERT_FALSE(bytes.empty()) << "windres wrote no " << resPath(code);
    const Resources res = readResources(bytes);
    EXPECT_EQ(res.faults, std::vector<std::string>{});
    for (auto id : kTemplates) EXPECT_TRUE(res.dialogs.count(id)) << "template " << id;
    for (auto id : wantedStrings) EXPECT_TRUE(res.strings.count(id)) << "string " << id;
  }
}

// A text left in English in another language's table is a forgotten translation. Short texts
// ("OK") may well be the same word.
TEST(LanguageLibraries, LongerTextsAreTranslated) {
  const Resources english = readResources(readFile(resPath("en")));
  for (const auto& code : lang_testing::builtLanguages()) {
    if (code == "en") continue;
    SCOPED_TRACE(code);
    const Resources res = readResources(readFile(resPath(code)));
    for (const auto& [id, text] : english.strings) {
      if (text.size() > 12 && res.strings.count(id)) {
        EXPECT_NE(res.strings.at(id), text) << "string " << id << " is still English";
      }
    }
  }
}

TEST(LanguageLibraries, LibraryHandsOutItsResourceFile) {
  using Export = const unsigned char* (*)(std::size_t*);
  for (const auto& code : lang_testing::builtLanguages()) {
    SCOPED_TRACE(code);
    const std::string path = lang_testing::languageLibrary(JEX_LANG_DIR, code).string();
    platform::LibraryHandle library = platform::loadLibrary(platform::fromUtf8(path));
    ASSERT_NE(library, nullptr) << path;
    auto resources = reinterpret_cast<Export>(platform::findSymbol(library, "JexLanguageResources"));
    ASSERT_NE(resources, nullptr);
    std::size_t size = 0;
    const unsigned char* bytes = resources(&size);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + size), readFile(resPath(code)));
    EXPECT_TRUE(platform::unloadLibrary(library));
  }
}

}  // namespace
