// The updater's questions to a device, answered by the input: whether the device fits the
// package (identifier reply, model from the version text) and the device's version text
// (information reply and flash scan replies) compared with the package's, all under virtual
// time and with logging on, so that the device's bytes also reach the log's conversion.
//
// Input: one byte choosing the package's configuration, then the replies separated by "\n|\n":
// the information reply, the identifier reply, the status reply, then the flash scan replies in
// the order they are asked for (a part that is not there is no reply).
#include <string.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Updater/DeviceCommands.h"
#include "Updater/ISDUpdater.h"
#include "Updater/VersionComparison.h"
#include "Updater/testing/FakeComTarget.h"
#include "Updater/testing/UpdaterTestSupport.h"

namespace {

constexpr std::string_view kSeparator = "\n|\n";
constexpr int kConfigurations = 32;
// Clear the log now and then, so that long runs do not fill the disk.
constexpr int kInputsPerLog = 1000;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "device_queries: %s\n", what);
  std::abort();
}

// Bits 0-2: which firmware versions the package holds; bit 3: VerifyPIDVID; bit 4: ExactModelMatch.
std::string configuration(int choice) {
  std::string text = "[DeviceInfo]\nModelName=M612\nVID=2C5E\nPIDs=0B36,0B37\n[Versions]\n";
  if (choice & 1) text += "FirmwareVersion1=M612_V082511_00\n";
  if (choice & 2) text += "FirmwareVersion2=PNL.0123456\n";
  if (choice & 4) text += "FirmwareVersion3=FS_V123456\n";
  text += "[Verifications]\n";
  text += (choice & 8) ? "VerifyPIDVID=true\n" : "VerifyPIDVID=false\n";
  text += (choice & 16) ? "ExactModelMatch=true\n" : "ExactModelMatch=false\n";
  return text;
}

struct World {
  World() {
    for (int choice = 0; choice < kConfigurations; ++choice) {
      const std::string name = "config" + std::to_string(choice) + ".ini";
      world.writePackageFile(name, configuration(choice));
      paths.push_back(world.options.getPackagePath() + std::wstring(name.begin(), name.end()));
      world.options.setCfgIniPath(paths.back());
      ISDUpdater updater(new FakeComTarget);
      updater.getPackageVersionString(&world.options, packageVersions.emplace_back());
    }
  }
  UpdaterTestWorld world;
  int32_t index = world.addDevice(L"printer");
  std::vector<std::wstring> paths;
  std::vector<std::wstring> packageVersions;
  int inputs = 0;
};

// Never destroyed: taking down the world logs, and logging takes a named lock, which must not
// happen once the main thread's own state has gone at exit. Only its directory is removed then.
World& world() {
  static World* instance = [] {
    auto* made = new World;
    static const std::filesystem::path root = made->world.machine.root();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    });
    return made;
  }();
  return *instance;
}

std::vector<ReplyBytes> replies(const uint8_t* data, size_t size) {
  std::vector<ReplyBytes> parts;
  for (;;) {
    // memmem, so that the fuzzer sees the separator it is compared with.
    const void* found = ::memmem(data, size, kSeparator.data(), kSeparator.size());
    const size_t length = found != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
    parts.emplace_back(data, data + length);
    if (found == nullptr) return parts;
    data += length + kSeparator.size();
    size -= length + kSeparator.size();
  }
}

bool upperCase(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c >= L'a' && c <= L'z') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  World& w = world();
  if (++w.inputs % kInputsPerLog == 0) w.world.clearLog();
  w.world.options.setCfgIniPath(w.paths[data[0] % kConfigurations]);

  const std::vector<ReplyBytes> parts = replies(data + 1, size - 1);
  auto* target = new FakeComTarget;
  FakeDevice& device = target->device(L"printer");
  const wchar_t* const commands[] = {kInformationQuery, kIdentifierQuery, kStatusProbe};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i < 3) {
      device.reply(commands[i], parts[i]);
    } else {
      device.replyOnce(kFlashScanVersionQuery, parts[i]);
    }
  }
  ISDUpdater updater(target);

  JEXDevice record;
  w.world.options.getDeviceAt(static_cast<uint32_t>(w.index), record);
  int32_t status = 0;
  if (!updater.isCompatibleDevice(&w.world.options, &record, &status)) {
    require(status == 3 || status == 9 || status == 10, "a device that does not fit has an unknown status");
  }
  // The version check of isPackageNewerThanDevice, with the package's text read once per configuration.
  std::wstring version;
  updater.getDeviceVersionString(&w.world.options, w.index, version);
  require(upperCase(version), "the device's version text is not upper-cased");
  compareVersions(w.packageVersions[data[0] % kConfigurations], version);
  return 0;
}
