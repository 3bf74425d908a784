#pragma once
// A scripted communication target for tests: devices that answer or not at given virtual
// seconds (the process clock's, so tests run under platform::FakeClock), replies per command,
// and a record of every call, every file received and every list handed out.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Updater/DeviceText.h"
#include "Updater/IComTarget.h"

// One device's script.
class FakeDevice {
 public:
  // From `fromSecond` on, `command` gets `reply` (empty: no reply); the latest applicable entry
  // wins. `reportedLength`, when given, is the length reported instead of the reply's size (the
  // buffer still holds all the bytes), to check that nobody reads past it.
  FakeDevice& reply(const std::wstring& command, ReplyBytes reply, int64_t fromSecond = 0,
                    std::optional<int32_t> reportedLength = std::nullopt);
  // The next calls of `command` get these replies one each, before the timed replies apply.
  FakeDevice& replyOnce(const std::wstring& command, ReplyBytes reply);
  // The device does not answer at all during [fromSecond, toSecond).
  FakeDevice& away(int64_t fromSecond, int64_t toSecond);

  bool answersAt(int64_t second) const;

 private:
  friend class FakeComTarget;
  struct Timed {
    int64_t fromSecond;
    ReplyBytes bytes;
    std::optional<int32_t> reportedLength;
  };
  // The reply to send now and the length to report for it.
  std::pair<ReplyBytes, int32_t> replyTo(const std::wstring& command, int64_t second);

  std::map<std::wstring, std::vector<Timed>> timed_;
  std::map<std::wstring, std::deque<ReplyBytes>> once_;
  std::vector<std::pair<int64_t, int64_t>> away_;
};

class FakeComTarget final : public IComTarget {
 public:
  struct Call {
    enum class Kind { Verify, Command, CommandEx, File, Enumerate };
    Kind kind;
    std::wstring device;  // the device record's name
    std::wstring text;    // the command or the file path
    int64_t second;       // virtual time of the call
    int32_t option = 0;   // sendCommandEx's option
  };
  struct ReceivedFile {
    std::wstring path;
    std::optional<std::string> content;  // none when there was no such file
    int64_t second;
  };

  ~FakeComTarget() override;

  // The script of the device of that name (its record's name field); made on first use.
  FakeDevice& device(const std::wstring& name = L"");

  // Records that enumerateDevices hands out, in order (as newly allocated copies).
  std::vector<JEXDevice> enumerable;
  // Called (with the virtual second) after each file is received, e.g. to script a restart.
  std::function<void(int64_t second)> onFileReceived;
  // What sendFile answers (the file is taken either way).
  int32_t sendFileResult = 0;
  // Set to false to make createDeviceList store null.
  bool listsCanBeMade = true;

  const std::vector<Call>& calls() const { return calls_; }
  // The texts of sendCommand and sendCommandEx calls, in order.
  std::vector<std::wstring> commandsSent() const;
  const std::vector<ReceivedFile>& filesReceived() const { return files_; }
  IpAddressArray* lastAddresses() const { return lastAddresses_; }
  int listsCreated() const { return listsCreated_; }
  int listsDestroyed() const { return listsDestroyed_; }

  bool verifyDevice(JEXDevice* device) override;
  int32_t sendCommand(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                      int32_t* replyLength) override;
  int32_t sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                        int32_t* replyLength, int32_t option) override;
  int32_t sendFile(JEXDevice* device, const std::wstring& filePath) override;
  int32_t enumerateDevices(DevicePointerArray* devices, IpAddressArray* addresses) override;
  void createDeviceList(DevicePointerArray** list) override;
  void destroyDeviceList(DevicePointerArray** list) override;
  // Answer value + 1 and value + 2, so a test sees which one was reached.
  int32_t auxiliaryA(int32_t value) override { return value + 1; }
  int32_t auxiliaryB(int32_t value) override { return value + 2; }

  static int64_t nowSeconds();

 private:
  int32_t exchange(Call::Kind kind, JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                   int32_t* replyLength, int32_t option);

  std::map<std::wstring, FakeDevice> devices_;
  std::vector<Call> calls_;
  std::vector<ReceivedFile> files_;
  // The latest reply with a zero byte after it, valid until the next call.
  ReplyBytes replyBuffer_;
  IpAddressArray* lastAddresses_ = nullptr;
  std::vector<DevicePointerArray*> openLists_;
  int listsCreated_ = 0;
  int listsDestroyed_ = 0;
};
