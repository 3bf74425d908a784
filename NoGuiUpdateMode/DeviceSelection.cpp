#include "NoGuiUpdateMode/DeviceSelection.h"

#include <memory>

#include "Common/JEXOptions.h"
#include "Updater/IUpdater.h"
#include "program/gui/NetworkAddress.h"
#include "program/gui/StatusMessenger.h"

namespace nogui {

namespace {

// A device list of the updater, given back to it when the search's devices have been copied.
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

std::wstring trimmed(const std::wstring& text) {
  const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; };
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// The first device, in list order, whose name, else port name, else address equals the entry.
JEXDevice* findDevice(const DevicePointerArray& devices, const std::wstring& entry) {
  for (JEXDevice* device : devices) {
    if (device == nullptr) continue;
    if (device->getName() == entry || device->getPortName() == entry || device->getIPAddress() == entry) return device;
  }
  return nullptr;
}

std::wstring notFoundText(int32_t code) {
  switch (code) {
    case 2: return L"no printer answers at this address";
    case 3: return L"the printer at this address is not a model that this package fits";
    case 9: return L"no device of this name was found";
    default: return L"no device was found (status " + std::to_wstring(code) + L")";
  }
}

std::wstring unfitText(int32_t status) {
  switch (status) {
    case 2:
    case 9: return L"the device does not answer";
    default: return L"the device is not a model that this package fits";
  }
}

void showStatus(Run& run, const std::wstring& device, int32_t code) {
  if (run.messenger != nullptr) run.messenger->displayStatus(printable(device), 1, code, nullptr);
}

}  // namespace

void resolveCommandLineDevices(Run& run) {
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
    addressOf[i]->status = 2;
    addresses.push_back(addressOf[i].get());
  }

  run.console.writeLine(L"Looking for the devices named on the command line...");
  SearchResult found(run.updater);
  if (found.list() != nullptr) run.updater.enumerateCompatibleDevices(&run.options, found.list(), &addresses);

  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring entry = trimmed(entries[i]);
    if (JEXDevice* device = findDevice(found.devices(), entry)) {
      int32_t error = 0;
      if (run.updater.isCompatibleDevice(&run.options, device, &error)) {
        run.trace.logMessage(L"Verifying device=" + device->getName());
        run.result = run.options.addDeviceToList(*device);
        run.trace.logMessage(L"Device verified! device=" + entry);
        continue;
      }
      showStatus(run, device->getName(), error);
      run.trace.logMessage(L"Invalid device! device=" + entry + L" err=" + std::to_wstring(error));
      ++run.problems;
      run.result = device->getType() == 1 ? 18 : 19;
      run.console.writeLine(entry + L": " + unfitText(error) + L".");
      run.outcomes.push_back({entry, device->getCurrVer(), device->getCurrVer(), L"Does not fit the package"});
      continue;
    }
    int32_t code = 9;
    if (isNetworkAddress(entry) == 1) {
      // An entry that reads as an address only once trimmed was not searched for: nothing answered.
      code = addressOf[i] != nullptr ? addressOf[i]->status : 2;
      run.result = 24;
    } else {
      run.result = 25;
    }
    showStatus(run, entry, code);
    run.trace.logMessage(L"Invalid device! device=" + entry + L" err=Invalid name" + std::to_wstring(code));
    ++run.problems;
    run.console.writeLine(entry + L": " + notFoundText(code) + L".");
    run.outcomes.push_back({entry, L"-", L"-", L"Not found"});
  }
}

bool addAllCompatibleDevices(Run& run) {
  run.console.writeLine(L"Looking for compatible devices...");
  SearchResult found(run.updater);
  if (found.list() != nullptr) run.updater.enumerateCompatibleDevices(&run.options, found.list(), nullptr);
  for (JEXDevice* device : found.devices()) {
    if (device == nullptr) continue;
    run.options.addDeviceToList(*device);
    run.trace.logMessage(L"Device verified! device=" + device->getName());
  }
  return run.options.getDevListSize() > 0;
}

std::wstring displayName(const JEXDevice& device) {
  switch (device.getType()) {
    case 4: return device.getPortName();
    case 1: return device.getIPAddress();
    default: return device.getName();
  }
}

}  // namespace nogui
