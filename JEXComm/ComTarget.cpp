#include "JEXComm/ComTarget.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "Common/JEXOptions.h"
#include "Common/Logger.h"
#include "JEXComm/DeviceSources.h"
#include "JEXComm/FileTransfer.h"
#include "JEXComm/PackageIdentifiers.h"
#include "JEXComm/Prober.h"
#include "platform/HexDigit.h"
#include "platform/Text.h"
#include "platform/Trim.h"

namespace jexcomm {

namespace {

// Idle connections kept per device; more are closed when given back.
constexpr size_t kIdleLinksPerDevice = 2;

Deadline after(std::chrono::milliseconds wait) { return std::chrono::steady_clock::now() + wait; }

void logLine(const std::wstring& text) {
  logMessage(logCommInterface, [&] { return L"JEXComm: " + text; });
}

std::wstring describe(int error) { return platform::fromUtf8(std::strerror(error)); }

std::wstring wide(const std::string& text) { return platform::fromUtf8(text); }

// Two hexadecimal digits per byte; nullopt for anything else, or for no bytes at all.
std::optional<std::vector<uint8_t>> commandBytes(const std::wstring& text) {
  if (text.empty() || text.size() % 2 != 0 || text.size() / 2 > kMaxCommand) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = platform::hexDigitValue(text[i]);
    int lo = platform::hexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return bytes;
}

enum class Source { Typed, Listed, Scanned };

struct Candidate {
  Endpoint endpoint;
  Source source = Source::Listed;
  std::wstring typed;                     // the address as the user typed it (trimmed)
  std::vector<ipAddressObject*> entries;  // the address entries that name this endpoint
};

}  // namespace

ComTarget::ComTarget(JEXOptions* options, const Timeouts& timeouts) : options_(options), timeouts_(timeouts) {}

ComTarget::~ComTarget() = default;

std::vector<uint8_t>& ComTarget::replyBuffer() {
  std::lock_guard<std::mutex> guard(repliesMutex_);
  // Map nodes never move, so another thread's insertion leaves this buffer where it is.
  return replies_[std::this_thread::get_id()];
}

std::unique_ptr<DeviceLink> ComTarget::takeLink(const Endpoint& endpoint) {
  {
    std::lock_guard<std::mutex> guard(linksMutex_);
    auto found = idleLinks_.find(endpoint);
    if (found != idleLinks_.end() && !found->second.empty()) {
      std::unique_ptr<DeviceLink> link = std::move(found->second.back());
      found->second.pop_back();
      return link;
    }
  }
  return std::make_unique<DeviceLink>(endpoint);
}

void ComTarget::giveBack(std::unique_ptr<DeviceLink> link) {
  if (!link->isConnected()) return;
  std::lock_guard<std::mutex> guard(linksMutex_);
  std::vector<std::unique_ptr<DeviceLink>>& idle = idleLinks_[link->endpoint()];
  if (idle.size() < kIdleLinksPerDevice) idle.push_back(std::move(link));
}

std::optional<Endpoint> ComTarget::endpointOf(const JEXDevice& device, std::chrono::milliseconds resolveTime) {
  // The resolved address that enumeration stored comes first; records made elsewhere carry
  // at least a network address or a name.
  for (const std::wstring* text : {&device.commText3, &device.ipAddress, &device.name}) {
    if (text->empty()) continue;
    if (std::optional<HostPort> hostPort = parseHostPort(*text)) return resolve(*hostPort, resolveTime);
  }
  return std::nullopt;
}

bool ComTarget::verifyDevice(JEXDevice* device) {
  try {
    if (device == nullptr) return false;
    Deadline deadline = after(timeouts_.verify);
    std::optional<Endpoint> endpoint = endpointOf(*device, std::min(timeouts_.resolve, timeouts_.verify / 2));
    if (!endpoint) return false;
    std::unique_ptr<DeviceLink> link = takeLink(*endpoint);
    Frame reply;
    int error = link->request(FrameType::Ping, {}, FrameType::Pong, reply, deadline, deadline, true);
    giveBack(std::move(link));
    return error == 0;
  } catch (...) {
    // Nothing but the result crosses the module boundary.
    return false;
  }
}

int ComTarget::exchangeCommand(const Endpoint& endpoint, std::span<const uint8_t> bytes, std::vector<uint8_t>& reply) {
  std::unique_ptr<DeviceLink> link = takeLink(endpoint);
  Frame frame;
  int error = link->request(FrameType::Command, bytes, FrameType::CommandReply, frame, after(timeouts_.connect),
                            after(timeouts_.connect + timeouts_.reply), false);
  giveBack(std::move(link));
  if (error == 0) reply = std::move(frame.payload);
  return error;
}

int32_t ComTarget::command(JEXDevice* device, const std::wstring& text, const uint8_t** reply, int32_t* replyLength) {
  if (reply == nullptr || replyLength == nullptr) return kBadArgument;
  std::vector<uint8_t>& buffer = replyBuffer();
  // Until a reply arrives, the caller sees an empty reply followed by its zero byte.
  buffer.assign(1, 0);
  *reply = buffer.data();
  *replyLength = 0;
  try {
    if (device == nullptr) return kBadArgument;
    std::optional<std::vector<uint8_t>> bytes = commandBytes(text);
    if (!bytes) {
      logLine(L"not a hexadecimal command: " + text);
      return kBadArgument;
    }
    std::optional<Endpoint> endpoint = endpointOf(*device, timeouts_.resolve);
    if (!endpoint) return kNoDevice;
    std::vector<uint8_t> answer;
    if (int error = exchangeCommand(*endpoint, *bytes, answer)) {
      logLine(L"command " + text + L" to " + wide(endpoint->text()) + L" failed: " + describe(error));
      return kFailed;
    }
    buffer = std::move(answer);
    buffer.push_back(0);
    *reply = buffer.data();
    *replyLength = static_cast<int32_t>(buffer.size() - 1);
    return kOk;
  } catch (...) {
    buffer.assign(1, 0);
    *reply = buffer.data();
    *replyLength = 0;
    return kFailed;
  }
}

int32_t ComTarget::sendCommand(JEXDevice* device, const std::wstring& text, const uint8_t** reply,
                               int32_t* replyLength) {
  return command(device, text, reply, replyLength);
}

int32_t ComTarget::sendCommandEx(JEXDevice* device, const std::wstring& text, const uint8_t** reply,
                                 int32_t* replyLength, int32_t /*option*/) {
  return command(device, text, reply, replyLength);
}

int32_t ComTarget::sendFile(JEXDevice* device, const std::wstring& filePath) {
  try {
    if (device == nullptr || filePath.empty()) return kBadArgument;
    std::optional<Endpoint> endpoint = endpointOf(*device, timeouts_.resolve);
    if (!endpoint) return kNoDevice;
    std::unique_ptr<DeviceLink> link = takeLink(*endpoint);
    FileResult result;
    int error = sendFileTo(*link, platform::toUtf8(filePath), timeouts_, result);
    giveBack(std::move(link));
    if (error != 0) {
      logLine(L"file " + filePath + L" to " + wide(endpoint->text()) + L" failed: " + describe(error));
      return kFailed;
    }
    if (result.verdict != FileVerdict::Accepted) {
      logLine(L"file " + filePath + L" refused by " + wide(endpoint->text()) + L": " + wide(result.text));
      return kFileRefused;
    }
    return kOk;
  } catch (...) {
    return kFailed;
  }
}

int32_t ComTarget::addressStatus(const Endpoint& endpoint, const PackageIdentifiers& package) {
  // 1: a printer the package is for; 3: a printer it is not for.
  if (!package.verify) return address_status::kDeviceFound;
  std::vector<uint8_t> reply;
  if (exchangeCommand(endpoint, *commandBytes(kIdentifierQuery), reply) != 0) return address_status::kWrongPrinter;
  return packageFits(package, reply) ? address_status::kDeviceFound : address_status::kWrongPrinter;
}

int32_t ComTarget::enumerateDevices(DevicePointerArray* devices, IpAddressArray* addresses) {
  try {
    if (devices == nullptr) return kBadArgument;
    std::vector<Candidate> candidates;
    std::map<Endpoint, size_t> known;
    auto add = [&](const Endpoint& endpoint, Source source, const std::wstring& typed, ipAddressObject* entry) {
      auto [place, added] = known.emplace(endpoint, candidates.size());
      if (added) candidates.push_back({endpoint, source, typed, {}});
      if (entry != nullptr) candidates[place->second].entries.push_back(entry);
    };

    if (addresses != nullptr) {
      for (ipAddressObject* entry : *addresses) {
        if (entry == nullptr) continue;
        entry->status = address_status::kNoPrinter;
        std::optional<HostPort> hostPort = parseHostPort(entry->address);
        std::optional<Endpoint> endpoint = hostPort ? resolve(*hostPort, timeouts_.resolve) : std::nullopt;
        std::wstring typed(platform::trim(entry->address, kAddressBlanks));
        if (endpoint) add(*endpoint, Source::Typed, typed, entry);
      }
    }
    std::wstring commonPath = options_ != nullptr ? options_->getCommonPath() : L"";
    for (const std::wstring& item : configuredDevices(commonPath)) {
      std::optional<HostPort> hostPort = parseHostPort(item);
      std::optional<Endpoint> endpoint = hostPort ? resolve(*hostPort, timeouts_.resolve) : std::nullopt;
      if (endpoint) {
        add(*endpoint, Source::Listed, L"", nullptr);
      } else {
        logLine(L"configured device " + item + L" is not a reachable address");
      }
    }
    std::wstring scanError;
    if (std::optional<ScanRange> range = configuredScanRange(scanError)) {
      for (const Endpoint& endpoint : endpointsOf(*range)) add(endpoint, Source::Scanned, L"", nullptr);
    } else if (!scanError.empty()) {
      logLine(scanError);
    }

    std::vector<Endpoint> endpoints;
    for (const Candidate& c : candidates) endpoints.push_back(c.endpoint);
    std::vector<std::optional<DeviceIdentity>> identities =
        probeIdentities(endpoints, timeouts_.probe, timeouts_.probesInFlight);

    std::optional<PackageIdentifiers> package;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const Candidate& c = candidates[i];
      if (!identities[i]) continue;
      const DeviceIdentity& identity = *identities[i];
      bool typed = c.source == Source::Typed;
      if (typed && !c.entries.empty()) {
        if (!package) package = readPackageIdentifiers(options_ != nullptr ? options_->getConfigIniPath() : L"");
        int32_t status = addressStatus(c.endpoint, *package);
        for (ipAddressObject* entry : c.entries) entry->status = status;
      }
      auto device = std::make_unique<JEXDevice>();
      device->type = typed ? 1 : 3;
      device->name = typed ? c.typed : wide(identity.name);
      device->commText1 = wide(identity.model);
      device->commText2 = wide(identity.serial);
      device->portName = wide(c.endpoint.text());
      device->ipAddress = typed ? c.typed : wide(c.endpoint.addressText());
      device->commText3 = wide(c.endpoint.text());
      device->commFlag1 = true;
      device->commFlag2 = c.source == Source::Scanned;
      device->commValue = c.endpoint.port;
      devices->push_back(device.get());
      device.release();
    }
    return kOk;
  } catch (...) {
    return kFailed;
  }
}

void ComTarget::createDeviceList(DevicePointerArray** list) {
  if (list != nullptr) *list = new (std::nothrow) DevicePointerArray();
}

void ComTarget::destroyDeviceList(DevicePointerArray** list) {
  if (list == nullptr || *list == nullptr) return;
  for (JEXDevice* device : **list) delete device;
  delete *list;
  *list = nullptr;
}

int32_t ComTarget::auxiliaryA(int32_t) { return 0; }

int32_t ComTarget::auxiliaryB(int32_t) { return 0; }

}  // namespace jexcomm
