#include "Updater/testing/UpdaterTestSupport.h"

#include <algorithm>
#include <iterator>

#include "Common/LoggerTesting.h"
#include "testing/LogLines.h"

namespace fs = std::filesystem;

StagedOptions::StagedOptions(const fs::path& root) {
  setStagingRoot(root.wstring());
  fs::create_directories(root / "Package");
  fs::create_directories(root / "Common");
}

UpdaterTestWorld::UpdaterTestWorld() {
  machine.enableLogging();
  resetLoggerModuleForTesting();
  createLogger(logger_);
  options.setCfgIniPath(options.getPackagePath() + L"config.ini");
}

UpdaterTestWorld::~UpdaterTestWorld() {
  options.clearDeviceList();
  delete logger_;
  resetLoggerModuleForTesting();
}

void UpdaterTestWorld::writeConfig(const std::string& text) const { writePackageFile("config.ini", text); }

void UpdaterTestWorld::writePackageFile(const std::string& name, const std::string& content) const {
  jex_testing::writeFile(machine.temp() / "JEX_0" / "Package" / name, content);
}

int32_t UpdaterTestWorld::addDevice(const std::wstring& name, int32_t type) {
  JEXDevice device;
  device.name = name;
  device.type = type;
  options.addDeviceToList(device);
  return options.getDevListSize() - 1;
}

std::vector<std::string> UpdaterTestWorld::updaterMessages() const {
  std::vector<std::string> messages;
  for (const jex_testing::LogLine& line : jex_testing::logLines(logText())) {
    if (line.component != "Updater" || line.message.empty()) continue;
    if (line.message.front() == '+' || line.message.front() == '-') continue;
    messages.push_back(line.message);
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

std::string UpdaterTestWorld::logText() const { return jex_testing::readFile(machine.logFile()); }

void UpdaterTestWorld::clearLog() const { jex_testing::writeFile(machine.logFile(), ""); }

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
