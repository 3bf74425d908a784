#include "program/run/DeviceSelection.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Common/JEXOptions.h"
#include "Common/ResultCodes.h"
#include "Updater/IUpdater.h"
#include "platform/Trim.h"
#include "program/status/NetworkAddress.h"
#include "program/status/StatusMessenger.h"
#include "program/run/RunObserver.h"

namespace run {

namespace {

// A device list of the updater, given back to it once the search's devices have been copied.
class SearchResult {
 public:
  explicit SearchResult(IUpdater& updater) : updater_(updater) { updater_.createDeviceList(&list_); }
  ~SearchResult() { updater_.destroyDeviceList(&list_); }
  SearchResult(const SearchResult&) = delete;
  SearchResult& operator=(const SearchResult&) = delete;

  DevicePointerArray* list() { return list_; }
  const DevicePointerArray& devices() const { return list_ != nullptr ? *list_ : empty_; }

 private:
  IUpdater& updater_;
  DevicePointerArray* list_ = nullptr;
  const DevicePointerArray empty_;
};

// The blanks of the C locale's isspace.
constexpr std::wstring_view kBlanks = L" \t\n\v\f\r";

bool sameEndpoint(const NetworkEndpoint& entry, const std::wstring& deviceText) {
  const std::optional<NetworkEndpoint> device = networkEndpoint(deviceText);
  return device && device->address == entry.address && (entry.port == 0 || entry.port == device->port);
}

// The first device, in list order, whose name, else port name, else address equals the entry;
// else, for an entry that is a network address however written, the first device at that
// address (and port, when the entry names one).
JEXDevice* findDevice(const DevicePointerArray& devices, const std::wstring& entry) {
  for (JEXDevice* device : devices) {
    if (device == nullptr) continue;
    if (device->getName() == entry || device->getPortName() == entry || device->getIPAddress() == entry) return device;
  }
  const std::optional<NetworkEndpoint> endpoint = networkEndpoint(entry);
  if (!endpoint) return nullptr;
  for (JEXDevice* device : devices) {
    if (device != nullptr && sameEndpoint(*endpoint, device->getPortName())) return device;
  }
  return nullptr;
}

void wantStatusLine(UpdateRun& run, const std::wstring& device, int32_t code) {
  if (run.options.getErrors()) run.observer.statusLineWanted(device, code);
}

}  // namespace

void resolveCommandLineDevices(UpdateRun& run) {
  const std::vector<std::wstring> entries = run.options.getDeviceList();
  // One address object per entry that reads as a network address, each read back by its own
  // entry below.
  std::vector<std::unique_ptr<ipAddressObject>> addressOf(entries.size());
  IpAddressArray addresses;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (isNetworkAddress(entries[i]) != 1) continue;
    run.trace.logMessage(L"Add device to IPAddressList:" + entries[i]);
    addressOf[i] = std::make_unique<ipAddressObject>();
    addressOf[i]->address = entries[i];
    addresses.push_back(addressOf[i].get());
  }

  run.observer.searchStarted(true);
  SearchResult found(run.updater);
  if (found.list() != nullptr) run.updater.enumerateCompatibleDevices(&run.options, found.list(), &addresses);

  // Entries that name one printer make it one device of the pass, in the first one's place: a
  // printer is never in two updates at once.
  std::set<const JEXDevice*> named;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring entry(platform::trim(entries[i], kBlanks));
    if (JEXDevice* device = findDevice(found.devices(), entry)) {
      if (!named.insert(device).second) {
        run.trace.logMessage(L"Device named again: entry=" + entry + L" device=" + device->getName());
        continue;
      }
      int32_t error = 0;
      if (run.updater.isCompatibleDevice(&run.options, device, &error)) {
        run.trace.logMessage(L"Verifying device=" + device->getName());
        run.result = run.options.addDeviceToList(*device);
        run.trace.logMessage(L"Device verified! device=" + entry);
        continue;
      }
      wantStatusLine(run, device->getName(), error);
      run.trace.logMessage(L"Invalid device! device=" + entry + L" err=" + std::to_wstring(error));
      ++run.problems;
      run.result = device->getType() == device_type::kNetworkAddress ? result::kNetworkDeviceUnfit : result::kDeviceUnfit;
      run.observer.entryUnfit(entry, *device, error);
      continue;
    }
    int32_t code = status_code::kNoSuchName;
    if (isNetworkAddress(entry) == 1) {
      // An entry that reads as an address only once trimmed was not searched for: nothing answered.
      code = addressOf[i] != nullptr ? addressOf[i]->status : address_status::kNoPrinter;
      run.result = result::kAddressNotFound;
    } else {
      run.result = result::kNameNotFound;
    }
    wantStatusLine(run, entry, code);
    run.trace.logMessage(L"Invalid device! device=" + entry + L" err=Invalid name" + std::to_wstring(code));
    ++run.problems;
    run.observer.entryNotFound(entry, code);
  }
}

void addChosenDevices(UpdateRun& run, const std::vector<const JEXDevice*>& chosen) {
  for (const JEXDevice* device : chosen) {
    run.options.addDeviceToList(*device);
    run.trace.logMessage(L"Device verified! device=" + device->getName());
  }
}

bool addAllCompatibleDevices(UpdateRun& run) {
  run.observer.searchStarted(false);
  SearchResult found(run.updater);
  if (found.list() != nullptr) run.updater.enumerateCompatibleDevices(&run.options, found.list(), nullptr);
  std::vector<const JEXDevice*> chosen;
  for (const JEXDevice* device : found.devices()) {
    if (device != nullptr) chosen.push_back(device);
  }
  addChosenDevices(run, chosen);
  return run.options.getDevListSize() > 0;
}

}  // namespace run
