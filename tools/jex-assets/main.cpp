// jex-assets: makes the files of the packages that are generated at build time.
//   jex-assets background <out.bmp>        the wizard's background picture
//   jex-assets animation <out.avi>         the searching animation
//   jex-assets licence <code page> <in> <out>   a UTF-8 licence text in its ANSI code page
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/jex-assets/Background.h"
#include "tools/jex-assets/LicenceText.h"
#include "tools/jex-assets/SearchAnimation.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int writeFile(const std::string& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::cerr << "jex-assets: cannot write " << path << "\n";
    return kFailed;
  }
  return kOk;
}

int writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return writeFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

int convertLicence(const std::string& codePage, const std::string& inPath, const std::string& outPath) {
  std::ifstream in(inPath, std::ios::binary);
  if (!in) {
    std::cerr << "jex-assets: cannot read " << inPath << "\n";
    return kFailed;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto converted = jex_assets::toAnsiCodePage(text, codePage);
  if (!converted) {
    std::cerr << "jex-assets: " << inPath << " is not UTF-8 text that " << codePage << " can hold\n";
    return kFailed;
  }
  return writeFile(outPath, converted->data(), converted->size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "background") return writeBytes(args[1], jex_assets::makeBackground());
  if (args.size() == 2 && args[0] == "animation") return writeBytes(args[1], jex_assets::makeSearchAnimation());
  if (args.size() == 4 && args[0] == "licence") return convertLicence(args[1], args[2], args[3]);
  std::cerr << "usage: jex-assets background <out.bmp> | animation <out.avi> | licence <code page> <in> <out>\n";
  return kUsage;
}
