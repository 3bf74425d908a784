#pragma once
// The stand-in while the updater has no communication target: no device ever answers, no
// device is ever found.
#include "Updater/IComTarget.h"

class NoComTarget final : public IComTarget {
 public:
  bool verifyDevice(JEXDevice*) override { return false; }
  int32_t sendCommand(JEXDevice*, const std::wstring&, const uint8_t** reply, int32_t* replyLength) override {
    *reply = nullptr;
    *replyLength = 0;
    return 0;
  }
  int32_t sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                        int32_t* replyLength, int32_t) override {
    return sendCommand(device, command, reply, replyLength);
  }
  int32_t sendFile(JEXDevice*, const std::wstring&) override { return 0; }
  int32_t enumerateDevices(DevicePointerArray*, IpAddressArray*) override { return 0; }
  void createDeviceList(DevicePointerArray** list) override { *list = nullptr; }
  void destroyDeviceList(DevicePointerArray**) override {}
  int32_t auxiliaryA(int32_t) override { return 0; }
  int32_t auxiliaryB(int32_t) override { return 0; }
};
