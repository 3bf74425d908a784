// Whether a device fits the package (it answers, its vendor and product identifiers, its model),
// and the enumeration that keeps the devices that fit.
#include <algorithm>
#include <optional>

#include "Common/JEXOptions.h"
#include "Updater/DeviceCommands.h"
#include "Updater/DeviceExchange.h"
#include "Updater/DeviceIdentifiers.h"
#include "Updater/ISDUpdater.h"
#include "Updater/PackageConfig.h"
#include "Updater/UpdaterTrace.h"
#include "platform/Trim.h"

namespace {


// The target judges an address by what answered there; only the check knows whether that is a
// printer the package fits. A device the target found at a typed address is named by that
// address (without blanks at its ends), so the entries naming it get the check's status: 2 when
// it no longer answers, 3 when it answers but does not fit.
void setAddressStatus(IpAddressArray* addresses, const JEXDevice& device, int32_t status) {
  if (addresses == nullptr || device.getType() != device_type::kNetworkAddress) return;
  for (ipAddressObject* entry : *addresses) {
    if (entry == nullptr) continue;
    const std::wstring_view address = platform::trim(entry->address, kAddressBlanks);
    if (address == device.getName() || address == device.getPortName() || address == device.getIPAddress()) {
      entry->status = status;
    }
  }
}

}  // namespace

bool ISDUpdater::isCompatibleDevice(JEXOptions* options, JEXDevice* device, int32_t* status) {
  UpdaterTrace trace(L"ISDUpdater::isCompatibleDevice(): ");
  PackageConfig config(*options);
  const bool network = device->getType() == device_type::kNetworkAddress;
  const auto reject = [&](int32_t value, const std::wstring& text) {
    if (status != nullptr) *status = value;
    trace.message(text);
    return false;
  };
  // The statuses of a device that does not answer, and of one that answers but does not fit.
  const int32_t silent = network ? compatibility_status::kNoAnswerAtAddress : compatibility_status::kNoAnswer;
  const int32_t misfit = network ? compatibility_status::kWrongModelAtAddress : compatibility_status::kWrongModel;

  if (!target().verifyDevice(device)) return reject(silent, L"Unable to verify device");
  trace.message(L"Verifying device=" + device->getName());

  const std::optional<bool> verifyIdentifiers = config.switchValue(L"VerifyPIDVID");
  if (!verifyIdentifiers) return reject(misfit, L"No value for VerifyPIDVID in the package configuration");
  if (*verifyIdentifiers) {
    trace.message(L"VerifyPIDVID=TRUE");
    const std::optional<DeviceIdentifiers> identifiers =
        readIdentifiers(sendCommand(target(), device, kIdentifierQuery));
    if (!identifiers) return reject(misfit, L"Unable to read VID and PID from the Device");
    const std::wstring vendor = upperCased(identifiers->vendor);
    const std::wstring product = upperCased(identifiers->product);
    const std::optional<std::wstring> packageVendor = config.firstValue(L"VID");
    if (!packageVendor || upperCased(*packageVendor) != vendor) return reject(3, L"Envalid VID (" + vendor + L")");
    const std::vector<std::wstring> products = config.values(L"PIDs");
    const bool productAccepted = std::any_of(products.begin(), products.end(),
                                             [&](const std::wstring& item) { return upperCased(item) == product; });
    if (!productAccepted) return reject(misfit, L"Envalid PID (" + product + L")");
  }

  const std::optional<bool> matchModel = config.switchValue(L"ExactModelMatch");
  if (!matchModel) return reject(misfit, L"No value for ExactModelMatch in the package configuration");
  if (*matchModel) {
    trace.message(L"ExactModelMatch=TRUE");
    const std::wstring version = readDeviceVersion(*options, *device);
    const std::wstring model = version.substr(0, version.find(L'_'));
    const std::optional<std::wstring> packageModel = config.firstValue(L"ModelName");
    if (!packageModel || upperCased(*packageModel) != model) return reject(misfit, L"Envalid Model Name (" + model + L")");
  }
  return true;
}

int32_t ISDUpdater::enumerateCompatibleDevices(JEXOptions* options, DevicePointerArray* devices,
                                               IpAddressArray* addresses) {
  UpdaterTrace trace(L"ISDUpdater::enumerateCompatibleDevices(): ");
  if (devices == nullptr) return 0;
  IComTarget& comm = target();
  DevicePointerArray* found = nullptr;
  comm.createDeviceList(&found);
  if (found != nullptr) comm.enumerateDevices(found, addresses);
  if (found == nullptr || found->empty()) trace.message(L"Unable to find any devices");
  if (found == nullptr) return 0;
  for (JEXDevice* device : *found) {
    if (device == nullptr) continue;
    if (!comm.verifyDevice(device)) {
      trace.message(L"Unable to verify device");
      // A silent printer's check status is also the address status "no printer answered".
      setAddressStatus(addresses, *device, compatibility_status::kNoAnswerAtAddress);
      continue;
    }
    int32_t status = 0;
    if (!isCompatibleDevice(options, device, &status)) {
      setAddressStatus(addresses, *device, status);
      continue;
    }
    const std::wstring version = readDeviceVersion(*options, *device);
    auto* kept = new JEXDevice(*device);
    kept->setCurrVer(version);
    devices->push_back(kept);
  }
  comm.destroyDeviceList(&found);
  return 0;
}
