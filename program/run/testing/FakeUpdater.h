#pragma once
// A scripted updater for the tests of the run and its modes: the devices a search finds, how
// each answers the compatibility and version questions, and what its update reports and returns.
#include <cstdint>
#include <functional>
#include <mutex>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Updater/IUpdater.h"

namespace run_testing {

struct FakeDevice {
  JEXDevice record;  // as a search returns it
  // Found only when its address is among the addresses handed to the search.
  bool onlyAtTypedAddress = false;
  bool compatible = true;
  int32_t incompatibleStatus = compatibility_status::kWrongModelAtAddress;
  bool packageNewer = true;
  int32_t updateResult = 0;
  // What update returns when asked to skip the SPR check (after updateResult kSprError).
  int32_t updateResultSkippingSpr = 0;
  // Why the update ended, as the pass-through slots tell it (Updater/UpdateCause.h).
  int32_t cause = 0;
  int32_t causeDetail = 0;
  // What update does: for each step, the process clock advances, then the percentage is reported.
  std::vector<std::pair<uint32_t, int32_t>> progress;
};

// A device at a typed network address (type 1), named after it as the communication library does.
FakeDevice addressedDevice(const std::wstring& address, const std::wstring& version);
// A device from the configured list (type 3).
FakeDevice listedDevice(const std::wstring& name, const std::wstring& address, const std::wstring& version);

class FakeUpdater final : public IUpdater {
 public:
  std::wstring packageVersion = L"M612_V082511_00";
  std::vector<FakeDevice> devices;
  // The status written into the address object of each of these addresses; 2 for any other.
  std::map<std::wstring, int32_t> addressStatus;
  // Runs inside update, after its progress steps, with the device's name.
  std::function<void(const std::wstring&)> duringUpdate;
  // Runs inside enumerateCompatibleDevices, on the searching thread, with the list before it is
  // filled.
  std::function<void(DevicePointerArray*)> duringEnumeration;

  // What the mode asked (written by the workers of the wizard too: read them once those ended).
  std::vector<std::wstring> updated;
  std::vector<std::vector<std::wstring>> searches;  // the addresses of each search
  int32_t newerQuestions = 0;
  int32_t openLists = 0;
  // The cause of the last update, as an updater keeps it.
  int32_t lastCause = 0;
  int32_t lastCauseDetail = 0;

  int32_t initialize(JEXOptions*) override { return 0; }
  int32_t update(JEXOptions* options, int32_t deviceIndex, ProgressCallback progress, bool skipSprCheck) override;
  void getDeviceVersionString(JEXOptions* options, int32_t deviceIndex, std::wstring& version) override;
  void getPackageVersionString(JEXOptions*, std::wstring& version) override { version = packageVersion; }
  bool isPackageNewerThanDevice(JEXOptions* options, int32_t deviceIndex) override;
  bool isCompatibleDevice(JEXOptions* options, JEXDevice* device, int32_t* status) override;
  int32_t enumerateCompatibleDevices(JEXOptions* options, DevicePointerArray* list, IpAddressArray* addresses) override;
  DevicePointerArray* createDeviceList(DevicePointerArray** list) override;
  void destroyDeviceList(DevicePointerArray** list) override;
  void reserved(int32_t, int32_t) override {}
  int32_t passThroughA(int32_t value) override;
  int32_t passThroughB(int32_t value) override;

 private:
  // Shared by the copies that parallel workers get.
  std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
  FakeDevice* deviceAt(JEXOptions* options, int32_t index);
};

}  // namespace run_testing
