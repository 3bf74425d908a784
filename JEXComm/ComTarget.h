#pragma once
// The communication target over the network: every slot of IComTarget on the wire protocol
// of Protocol.h. Devices are reached by TCP; connections are kept per device and reused, and
// one target may be called from several threads at once (each call takes a connection of
// its own, and each thread has its own reply buffer).
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "JEXComm/DeviceLink.h"
#include "JEXComm/PackageIdentifiers.h"
#include "JEXComm/Timeouts.h"
#include "Updater/IComTarget.h"

namespace jexcomm {

// Results of sendCommand, sendCommandEx, sendFile and enumerateDevices.
enum CommResult : int32_t {
  kOk = 0,
  kBadArgument = 1,   // a null pointer, or a command that is not hexadecimal text
  kNoDevice = 2,      // the device record names no usable address
  kFailed = 3,        // no connection, no reply in time, or a malformed reply
  kFileRefused = 4,   // the whole file arrived and the device refused it
};

class ComTarget final : public IComTarget {
 public:
  // `options` may be null: then there is no package configuration and no common directory.
  explicit ComTarget(JEXOptions* options, const Timeouts& timeouts = Timeouts());
  ~ComTarget() override;

  bool verifyDevice(JEXDevice* device) override;
  int32_t sendCommand(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                      int32_t* replyLength) override;
  int32_t sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply, int32_t* replyLength,
                        int32_t option) override;
  int32_t sendFile(JEXDevice* device, const std::wstring& filePath) override;
  int32_t enumerateDevices(DevicePointerArray* devices, IpAddressArray* addresses) override;
  void createDeviceList(DevicePointerArray** list) override;
  void destroyDeviceList(DevicePointerArray** list) override;
  // No auxiliary functions: both answer 0.
  int32_t auxiliaryA(int32_t value) override;
  int32_t auxiliaryB(int32_t value) override;

 private:
  int32_t command(JEXDevice* device, const std::wstring& command, const uint8_t** reply, int32_t* replyLength);
  // Sends device command bytes and returns the reply bytes; 0 or an errno value.
  int exchangeCommand(const Endpoint& endpoint, std::span<const uint8_t> bytes, std::vector<uint8_t>& reply);
  std::optional<Endpoint> endpointOf(const JEXDevice& device, std::chrono::milliseconds resolveTime);
  int32_t addressStatus(const Endpoint& endpoint, const PackageIdentifiers& package);

  std::unique_ptr<DeviceLink> takeLink(const Endpoint& endpoint);
  void giveBack(std::unique_ptr<DeviceLink> link);
  // The calling thread's reply buffer: stays valid until that thread's next call.
  std::vector<uint8_t>& replyBuffer();

  JEXOptions* options_;
  const Timeouts timeouts_;
  std::mutex linksMutex_;
  std::map<Endpoint, std::vector<std::unique_ptr<DeviceLink>>> idleLinks_;
  std::mutex repliesMutex_;
  std::map<std::thread::id, std::vector<uint8_t>> replies_;
};

}  // namespace jexcomm
