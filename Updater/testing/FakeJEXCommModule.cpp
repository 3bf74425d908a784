// A stand-in communication library for the loading tests, built three ways:
// FAKE_COMM_FACTORY=1 exports a factory that makes a target, 2 one that returns null,
// 0 exports no factory at all.
#include "Updater/NoComTarget.h"

#if FAKE_COMM_FACTORY != 0
namespace {

// Answers auxiliaryA with value + 100, so a test can tell it was reached through the library.
class LibraryTarget final : public IComTarget {
 public:
  bool verifyDevice(JEXDevice* device) override { return none_.verifyDevice(device); }
  int32_t sendCommand(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                      int32_t* replyLength) override {
    return none_.sendCommand(device, command, reply, replyLength);
  }
  int32_t sendCommandEx(JEXDevice* device, const std::wstring& command, const uint8_t** reply,
                        int32_t* replyLength, int32_t option) override {
    return none_.sendCommandEx(device, command, reply, replyLength, option);
  }
  int32_t sendFile(JEXDevice*, const std::wstring&) override { return 0; }
  int32_t enumerateDevices(DevicePointerArray*, IpAddressArray*) override { return 0; }
  void createDeviceList(DevicePointerArray** list) override { *list = nullptr; }
  void destroyDeviceList(DevicePointerArray**) override {}
  int32_t auxiliaryA(int32_t value) override { return value + 100; }
  int32_t auxiliaryB(int32_t value) override { return value + 200; }

 private:
  NoComTarget none_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IComTarget* DllGetJEXComm(JEXOptions*) {
#if FAKE_COMM_FACTORY == 1
  return new LibraryTarget();
#else
  return nullptr;
#endif
}
#else
extern "C" __attribute__((visibility("default"))) int somethingElse() { return 0; }
#endif
