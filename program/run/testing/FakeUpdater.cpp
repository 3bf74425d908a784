/*
 * Plays a scripted printer updater for tests. Each call finds its scripted FakeDevice by the name
 * at that index of the options record's list (deviceAt), answers from that device's fields, and
 * writes down what was asked in public fields for the test to check. update replays the device's
 * progress steps on the process clock, runs the duringUpdate hook, and leaves the device's cause
 * where passThroughA and passThroughB report it afterwards. Searches record the typed addresses,
 * and each list made by createDeviceList is counted in openLists until destroyDeviceList frees it.
 */
#include "program/run/testing/FakeUpdater.h"

#include <algorithm>

#include "Common/JEXOptions.h"
#include "Common/ResultCodes.h"
#include "Updater/UpdateCause.h"
#include "platform/Clock.h"

namespace run_testing {

// Named after its address, with port name address:9716, and found by a search only when that
// address was typed.
FakeDevice addressedDevice(const std::wstring& address, const std::wstring& version) {
  FakeDevice device;
  device.record.type = device_type::kNetworkAddress;
  device.record.name = address;
  device.record.ipAddress = address;
  device.record.portName = address + L":9716";
  device.record.currVer = version;
  device.onlyAtTypedAddress = true;
  return device;
}

FakeDevice listedDevice(const std::wstring& name, const std::wstring& address, const std::wstring& version) {
  FakeDevice device;
  device.record.type = device_type::kNetworkListed;
  device.record.name = name;
  device.record.ipAddress = address;
  device.record.portName = address + L":9716";
  device.record.currVer = version;
  return device;
}

// Null when the options record cannot give entry `index` or no scripted device has that name; with
// duplicate names the first one wins.
FakeDevice* FakeUpdater::deviceAt(JEXOptions* options, int32_t index) {
  JEXDevice record;
  if (options->getDeviceAt(static_cast<uint32_t>(index), record) != 0) return nullptr;
  for (FakeDevice& device : devices) {
    if (device.record.name == record.name) return &device;
  }
  return nullptr;
}

// An unknown device fails without being recorded. The name is recorded under the mutex that copies
// of the updater share, because parallel workers update at the same time.
int32_t FakeUpdater::update(JEXOptions* options, int32_t deviceIndex, ProgressCallback progress, bool skipSprCheck) {
  FakeDevice* device = deviceAt(options, deviceIndex);
  if (device == nullptr) return result::kUpdateFailed;
  {
    std::lock_guard<std::mutex> hold(*lock_);
    updated.push_back(device->record.name);
  }
  // Each step advances the process clock by its milliseconds before the percentage is reported, so
  // the test sees time pass between progress events.
  for (const auto& [milliseconds, percent] : device->progress) {
    platform::clock().sleep(milliseconds);
    if (progress != nullptr) progress(percent);
  }
  if (duringUpdate) duringUpdate(device->record.name);
  // Kept on the updater object, so a later lastUpdateCause call reads them through the
  // pass-through queries.
  lastCause = device->cause;
  lastCauseDetail = device->causeDetail;
  return skipSprCheck ? device->updateResultSkippingSpr : device->updateResult;
}

int32_t FakeUpdater::passThroughA(int32_t value) {
  return value == update_cause::kLastUpdateCauseQuery ? lastCause : 0;
}

int32_t FakeUpdater::passThroughB(int32_t value) {
  return value == update_cause::kLastUpdateCauseQuery ? lastCauseDetail : 0;
}

void FakeUpdater::getDeviceVersionString(JEXOptions* options, int32_t deviceIndex, std::wstring& version) {
  FakeDevice* device = deviceAt(options, deviceIndex);
  version = device != nullptr ? device->record.currVer : L"";
}

// Counted even for an unknown device, which counts as older and so gets updated.
bool FakeUpdater::isPackageNewerThanDevice(JEXOptions* options, int32_t deviceIndex) {
  ++newerQuestions;
  FakeDevice* device = deviceAt(options, deviceIndex);
  return device == nullptr || device->packageNewer;
}

bool FakeUpdater::isCompatibleDevice(JEXOptions*, JEXDevice* device, int32_t* status) {
  for (const FakeDevice& known : devices) {
    if (known.record.name != device->name) continue;
    // A compatible device leaves *status as it was; a name that no script knows gets a no-answer
    // status chosen by its type.
    if (!known.compatible) *status = known.incompatibleStatus;
    return known.compatible;
  }
  *status = device->type == device_type::kNetworkAddress ? compatibility_status::kNoAnswerAtAddress : compatibility_status::kNoAnswer;
  return false;
}

// Every typed address gets its scripted status, kNoPrinter when none is given; a device marked
// onlyAtTypedAddress is listed only when its address was typed. Each found device is a new copy
// owned by the list and deleted by destroyDeviceList.
int32_t FakeUpdater::enumerateCompatibleDevices(JEXOptions*, DevicePointerArray* list, IpAddressArray* addresses) {
  std::vector<std::wstring> typed;
  if (addresses != nullptr) {
    for (ipAddressObject* entry : *addresses) {
      typed.push_back(entry->address);
      auto known = addressStatus.find(entry->address);
      entry->status = known != addressStatus.end() ? known->second : address_status::kNoPrinter;
    }
  }
  {
    std::lock_guard<std::mutex> hold(*lock_);
    searches.push_back(typed);
  }
  if (duringEnumeration) duringEnumeration(list);
  for (const FakeDevice& device : devices) {
    if (device.onlyAtTypedAddress && std::find(typed.begin(), typed.end(), device.record.ipAddress) == typed.end()) {
      continue;
    }
    list->push_back(new JEXDevice(device.record));
  }
  return 0;
}

DevicePointerArray* FakeUpdater::createDeviceList(DevicePointerArray** list) {
  ++openLists;
  return *list = new DevicePointerArray();
}

// A null list is not counted, so openLists returns to 0 only when every created list is destroyed.
void FakeUpdater::destroyDeviceList(DevicePointerArray** list) {
  if (*list == nullptr) return;
  --openLists;
  for (JEXDevice* device : **list) delete device;
  delete *list;
}

}  // namespace run_testing
