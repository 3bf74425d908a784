#include "Updater/DeviceExchange.h"

namespace {

ReplyBytes copyReply(const uint8_t* reply, int32_t length) {
  if (reply == nullptr || length <= 0) return {};
  return ReplyBytes(reply, reply + length);
}

}  // namespace

ReplyBytes sendCommand(IComTarget& target, JEXDevice* device, const std::wstring& command) {
  const uint8_t* reply = nullptr;
  int32_t length = 0;
  target.sendCommand(device, command, &reply, &length);
  return copyReply(reply, length);
}

ReplyBytes sendCommandEx(IComTarget& target, JEXDevice* device, const std::wstring& command) {
  const uint8_t* reply = nullptr;
  int32_t length = 0;
  target.sendCommandEx(device, command, &reply, &length, 1);
  return copyReply(reply, length);
}
