#include "program/Version.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "JexVersion.h"
#include "platform/ExecutableResources.h"
#include "platform/ProfileFile.h"
#include "platform/Text.h"

namespace {

// Resource 403 of a packed program: its package's config.ini as it was packed.
constexpr uint32_t kPackageConfigResourceId = 403;
constexpr uint32_t kBufferSize = 2000;

// The first non-empty value of the key in any section, as the updater looks keys up.
std::optional<std::wstring> firstValue(std::string_view config, const wchar_t* key) {
  wchar_t sections[kBufferSize];
  const uint32_t count = platform::getProfileSectionNamesFromBytes(config, sections, kBufferSize);
  for (uint32_t start = 0; start < count;) {
    const std::wstring section(sections + start);
    start += static_cast<uint32_t>(section.size()) + 1;
    wchar_t value[kBufferSize];
    if (platform::getProfileStringFromBytes(config, section, key, L"", value, kBufferSize) > 0) return value;
  }
  return std::nullopt;
}

std::string packageLine(std::string_view config) {
  std::wstring versions;
  for (const wchar_t* key : {L"FirmwareVersion1", L"FirmwareVersion2", L"FirmwareVersion3"}) {
    if (const std::optional<std::wstring> version = firstValue(config, key)) {
      versions += (versions.empty() ? L"" : L"|") + *version;
    }
  }
  std::optional<std::wstring> model = firstValue(config, L"DriverModelName");
  if (!model) model = firstValue(config, L"ModelName");
  return "Firmware package: " + (versions.empty() ? std::string("no version") : platform::toUtf8(versions)) +
         " for " + (model ? platform::toUtf8(*model) : std::string("no model")) + "\n";
}

}  // namespace

bool asksForVersion(int32_t argc, const wchar_t* const argv[]) {
  return argc >= 2 && argv[1] != nullptr && std::wstring_view(argv[1]) == L"--version";
}

std::string versionText(const std::wstring& imagePath) {
  std::string text = std::string("jex ") + kJexVersion + "\n";
  const std::unique_ptr<platform::ExecutableResources> image = platform::ExecutableResources::open(imagePath);
  const platform::ResourceEntry* entry = image ? image->find(kPackageConfigResourceId) : nullptr;
  const uint8_t* config = entry ? image->data(*entry) : nullptr;
  if (config == nullptr) return text + "This program carries no firmware package.\n";
  return text + packageLine(std::string_view(reinterpret_cast<const char*>(config), entry->size));
}

void printVersion() {
  std::fputs(versionText(platform::ExecutableResources::ownImagePath()).c_str(), stdout);
  std::fflush(stdout);
}
