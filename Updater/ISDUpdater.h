#pragma once
// The updater object behind IUpdater. The device algorithms live beside it, one file each:
// DeviceVersionQuery.cpp, PackageVersion.cpp, Compatibility.cpp and UpdateEngine.cpp.
#include <atomic>
#include <cstdint>
#include <string>

#include "Updater/IComTarget.h"
#include "Updater/IUpdater.h"

class ISDUpdater : public IUpdater {
 public:
  ISDUpdater();
  // For tests: an updater that owns `target` as if initialize had made it.
  explicit ISDUpdater(IComTarget* target);
  ~ISDUpdater() override;
  ISDUpdater(const ISDUpdater&) = delete;
  ISDUpdater& operator=(const ISDUpdater&) = delete;

  int32_t initialize(JEXOptions* options) override;
  int32_t update(JEXOptions* options, int32_t deviceIndex, ProgressCallback progress, bool skipSprCheck) override;
  void getDeviceVersionString(JEXOptions* options, int32_t deviceIndex, std::wstring& version) override;
  void getPackageVersionString(JEXOptions* options, std::wstring& version) override;
  bool isPackageNewerThanDevice(JEXOptions* options, int32_t deviceIndex) override;
  bool isCompatibleDevice(JEXOptions* options, JEXDevice* device, int32_t* status) override;
  int32_t enumerateCompatibleDevices(JEXOptions* options, DevicePointerArray* devices,
                                     IpAddressArray* addresses) override;
  DevicePointerArray* createDeviceList(DevicePointerArray** list) override;
  void destroyDeviceList(DevicePointerArray** list) override;
  void reserved(int32_t first, int32_t second) override;
  int32_t passThroughA(int32_t value) override;
  int32_t passThroughB(int32_t value) override;

  // The device's firmware version text, empty when it could not be read.
  std::wstring readDeviceVersion(JEXOptions& options, JEXDevice& device);

  // Left by isPackageNewerThanDevice: true after it found the device at the package's level,
  // false after it found the device newer; read by update's confirmation.
  bool versionsMatch() const { return versionsMatch_; }
  // Left by isPackageNewerThanDevice: whether the device gave a version at all.
  bool deviceAnswered() const { return deviceAnswered_; }

 private:
  // The target that initialize made; until then a target whose device never answers, so a
  // caller that skipped or failed initialize gets "no device" answers rather than a crash.
  IComTarget& target();

  bool versionsMatch_ = false;
  bool deviceAnswered_ = false;
  // Why the last update on this object ended as it did: answered through the pass-through slots
  // (Updater/UpdateCause.h). Written by the thread that ran the update, read by any.
  std::atomic<int32_t> lastCause_{0};
  std::atomic<int32_t> lastCauseDetail_{0};
  IComTarget* comTarget_ = nullptr;
};
