#pragma once
// The world of one updater test: a private machine (logging on) with staged Package/ and Common/
// directories in its temporary directory; the options record pointing at them; virtual time; and
// helpers to build device replies and read what the updater logged.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "Updater/DeviceText.h"
#include "platform/testing/FakeClock.h"
#include "testing/PrivateMachine.h"

// An options record whose staging paths lie under `root` (its Package/ and Common/ made there),
// for the updater's tests, which do not link the program's staging.
class StagedOptions : public JEXOptions {
 public:
  explicit StagedOptions(const std::filesystem::path& root);
};

class UpdaterTestWorld {
 public:
  UpdaterTestWorld();
  ~UpdaterTestWorld();
  UpdaterTestWorld(const UpdaterTestWorld&) = delete;
  UpdaterTestWorld& operator=(const UpdaterTestWorld&) = delete;

  // Writes Package/config.ini.
  void writeConfig(const std::string& text) const;
  void writePackageFile(const std::string& name, const std::string& content) const;
  // Adds a device record to the options record's list; returns its index.
  int32_t addDevice(const std::wstring& name, int32_t type = 4);

  // The messages written under the "Updater" component (entry and exit lines excluded), each
  // as the trace name followed by the text, in order.
  std::vector<std::string> updaterMessages() const;
  // The texts that followed `traceName` in the messages, in order.
  std::vector<std::string> messagesOf(const std::string& traceName) const;
  // The whole log file.
  std::string logText() const;
  void clearLog() const;

  int64_t nowSeconds() { return clock.tickCount() / 1000; }

  jex_testing::PrivateMachine machine{"updater"};
  platform::FakeClock clock{1000};

 private:
  platform::ScopedClock scopedClock_{clock};
  BasicLogger* logger_ = nullptr;

 public:
  StagedOptions options{machine.temp() / "JEX_0"};
};

// A reply to the firmware information query: the frame (A5, length, 50 E0 81, parameter) and
// then `payload` as text, e.g. " X 123 M612_V082511_00A 3 4 PNL.012345 more" (token 0 is the
// frame, so the payload starts with a blank).
ReplyBytes informationReply(std::string payload);
// A reply to the identifier query with the given vendor and product identifiers.
ReplyBytes identifierReply(uint16_t vendor, uint16_t product);
ReplyBytes bytesOf(const std::string& text);
