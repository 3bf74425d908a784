#include "Updater/fake/UpdaterTestSupport.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Common/LoggerTesting.h"

namespace fs = std::filesystem;

StagedOptions::StagedOptions(const fs::path& root) {
  setStagingRoot(root.wstring());
  fs::create_directories(root / "Package");
  fs::create_directories(root / "Common");
}

namespace {

// The system's temporary directory as the process found it, before any test pointed TEMP elsewhere.
const fs::path& systemTemp() {
  static const fs::path temp = fs::temp_directory_path();
  return temp;
}

fs::path makeRoot() {
  std::string pattern = (systemTemp() / "jex-updater-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path root = pattern;
  setenv("JEX_REGISTRY", (root / "registry.reg").c_str(), 1);
  setenv("TEMP", root.c_str(), 1);
  setenv("ALLUSERSPROFILE", root.c_str(), 1);
  std::ofstream(root / "registry.reg") << "Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\Talvern]\r\n"
                                          "\"jexlog\"=dword:00000001\r\n";
  return root;
}

}  // namespace

UpdaterTestWorld::UpdaterTestWorld() : root(makeRoot()) {
  resetLoggerModuleForTesting();
  createLogger(logger_);
  options.setCfgIniPath(options.getPackagePath() + L"config.ini");
}

UpdaterTestWorld::~UpdaterTestWorld() {
  options.clearDeviceList();
  delete logger_;
  resetLoggerModuleForTesting();
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

void UpdaterTestWorld::writeConfig(const std::string& text) const {
  std::ofstream(root / "JEX_0" / "Package" / "config.ini", std::ios::binary) << text;
}

void UpdaterTestWorld::writePackageFile(const std::string& name, const std::string& content) const {
  std::ofstream(root / "JEX_0" / "Package" / name, std::ios::binary) << content;
}

int32_t UpdaterTestWorld::addDevice(const std::wstring& name, int32_t type) {
  JEXDevice device;
  device.name = name;
  device.type = type;
  options.addDeviceToList(device);
  return options.getDevListSize() - 1;
}

std::vector<std::string> UpdaterTestWorld::updaterMessages() const {
  // A line: time stamp (23 characters), a blank, the component padded to 25, a blank, the
  // indentation, the text.
  std::ifstream file(root / "JEXlog.txt", std::ios::binary);
  std::vector<std::string> messages;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 50 || line.compare(24, 8, "Updater ") != 0) continue;
    const size_t text = line.find_first_not_of(' ', 50);
    if (text == std::string::npos || line[text] == '+' || line[text] == '-') continue;
    messages.push_back(line.substr(text));
  }
  return messages;
}

std::vector<std::string> UpdaterTestWorld::messagesOf(const std::string& traceName) const {
  std::vector<std::string> texts;
  for (const std::string& message : updaterMessages()) {
    if (message.compare(0, traceName.size(), traceName) == 0) texts.push_back(message.substr(traceName.size()));
  }
  return texts;
}

std::string UpdaterTestWorld::logText() const {
  std::ifstream file(root / "JEXlog.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void UpdaterTestWorld::clearLog() const { std::ofstream(root / "JEXlog.txt", std::ios::trunc); }

ReplyBytes bytesOf(const std::string& text) { return ReplyBytes(text.begin(), text.end()); }

ReplyBytes informationReply(std::string payload) {
  // The low count byte is read as text too: keep it from being a separator or the end.
  auto countFor = [](const std::string& p) { return p.size() + 4; };
  for (;;) {
    const auto low = static_cast<uint8_t>(countFor(payload));
    if (low != 0 && low != ' ' && low != '\n' && low != '\r') break;
    payload += ' ';
  }
  const size_t count = countFor(payload);
  ReplyBytes reply(7 + payload.size());
  const uint8_t frame[] = {0xA5, static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0x50, 0xE0, 0x81, 0x00};
  std::copy(std::begin(frame), std::end(frame), reply.begin());
  std::copy(payload.begin(), payload.end(), reply.begin() + 7);
  return reply;
}

ReplyBytes identifierReply(uint16_t vendor, uint16_t product) {
  ReplyBytes reply = {0xA5, 0x00, 0x0C, 0x50, 0xE0, 0x81, 0x00, 0x02, 0x00, 0x13, 0x00};
  reply.push_back(static_cast<uint8_t>(vendor >> 8));
  reply.push_back(static_cast<uint8_t>(vendor));
  reply.push_back(static_cast<uint8_t>(product >> 8));
  reply.push_back(static_cast<uint8_t>(product));
  return reply;
}
