#include "Updater/testing/FakeComTarget.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/Clock.h"
#include "platform/Text.h"

FakeDevice& FakeDevice::reply(const std::wstring& command, ReplyBytes reply, int64_t fromSecond,
                              std::optional<int32_t> reportedLength) {
  timed_[command].push_back({fromSecond, std::move(reply), reportedLength});
  return *this;
}

FakeDevice& FakeDevice::replyOnce(const std::wstring& command, ReplyBytes reply) {
  once_[command].push_back(std::move(reply));
  return *this;
}

FakeDevice& FakeDevice::away(int64_t fromSecond, int64_t toSecond) {
  away_.emplace_back(fromSecond, toSecond);
  return *this;
}

bool FakeDevice::answersAt(int64_t second) const {
  return std::none_of(away_.begin(), away_.end(),
                      [second](const auto& span) { return second >= span.first && second < span.second; });
}

std::pair<ReplyBytes, int32_t> FakeDevice::replyTo(const std::wstring& command, int64_t second) {
  if (!answersAt(second)) return {};
  auto queued = once_.find(command);
  if (queued != once_.end() && !queued->second.empty()) {
    ReplyBytes bytes = std::move(queued->second.front());
    queued->second.pop_front();
    const auto length = static_cast<int32_t>(bytes.size());
    return {std::move(bytes), length};
  }
  auto scripted = timed_.find(command);
  if (scripted == timed_.end()) return {};
  const Timed* latest = nullptr;
  for (const Timed& entry : scripted->second) {
    if (entry.fromSecond <= second && (latest == nullptr || entry.fromSecond >= latest->fromSecond)) latest = &entry;
  }
  if (latest == nullptr) return {};
  return {latest->bytes, latest->reportedLength.value_or(static_cast<int32_t>(latest->bytes.size()))};
}

FakeComTarget::~FakeComTarget() {
  for (DevicePointerArray* list : openLists_) {
    for (JEXDevice* device : *list) delete device;
    delete list;
  }
}

int64_t FakeComTarget::nowSeconds() { return platform::clock().tickCount() / 1000; }

FakeDevice& FakeComTarget::device(const std::wstring& name) { return devices_[name]; }

std::vector<std::wstring> FakeComTarget::commandsSent() const {
  std::vector<std::wstring> texts;
  for (const Call& call : calls_) {
    if (call.kind == Call::Kind::Command || call.kind == Call::Kind::CommandEx) texts.push_back(call.text);
  }
  return texts;
}

bool FakeComTarget::verifyDevice(JEXDevice* device) {
  const int64_t now = nowSeconds();
  calls_.push_back({Call::Kind::Verify, device->name, L"", now});
  return devices_[device->name].answersAt(now);
}

int32_t FakeComTarget::exchange(Call::Kind kind, JEXDevice* device, const std::wstring& command,
                                const uint8_t** reply, int32_t* replyLength, int32_t option) {
  const int64_t now = nowSeconds();
  calls_.push_back({kind, device->name, command, now, option});
  auto [bytes, length] = devices_[device->name].replyTo(command, now);
  replyBuffer_ = std::move(bytes);
  replyBuffer_.push_back(0);
  *reply = replyBuffer_.data();
  *replyLength = length;
  return 0;
}

int32_t FakeComTarget::sendCommand(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                                   int32_t* replyLength) {
  return exchange(Call::Kind::Command, device, command, reply, replyLength, 0);
}

int32_t FakeComTarget::sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                                     int32_t* replyLength, int32_t option) {
  return exchange(Call::Kind::CommandEx, device, command, reply, replyLength, option);
}

int32_t FakeComTarget::sendFile(JEXDevice* device, const std::wstring& filePath) {
  const int64_t now = nowSeconds();
  calls_.push_back({Call::Kind::File, device->name, filePath, now});
  std::optional<std::string> content;
  std::ifstream file(platform::toUtf8(filePath), std::ios::binary);
  if (file) content.emplace(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  files_.push_back({filePath, std::move(content), now});
  if (onFileReceived) onFileReceived(now);
  return sendFileResult;
}

int32_t FakeComTarget::enumerateDevices(DevicePointerArray* devices, IpAddressArray* addresses) {
  calls_.push_back({Call::Kind::Enumerate, L"", L"", nowSeconds()});
  lastAddresses_ = addresses;
  for (const JEXDevice& record : enumerable) devices->push_back(new JEXDevice(record));
  return 0;
}

void FakeComTarget::createDeviceList(DevicePointerArray** list) {
  *list = nullptr;
  if (!listsCanBeMade) return;
  *list = new DevicePointerArray();
  openLists_.push_back(*list);
  ++listsCreated_;
}

void FakeComTarget::destroyDeviceList(DevicePointerArray** list) {
  if (*list == nullptr) return;
  auto open = std::find(openLists_.begin(), openLists_.end(), *list);
  if (open == openLists_.end()) return;
  for (JEXDevice* device : **list) delete device;
  delete *list;
  openLists_.erase(open);
  ++listsDestroyed_;
}
