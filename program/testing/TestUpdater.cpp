// For tests only: a stand-in for the updater library. DllGetUpdater returns no object while
// JEX_TEST_UPDATER is "null"; the updater's destructor appends "destroyed" to the file named by
// JEX_TEST_REPORT.
#include <cstdlib>
#include <fstream>
#include <string>

#include "Updater/IUpdater.h"

namespace {

class TestUpdater : public IUpdater {
 public:
  ~TestUpdater() override {
    if (const char* report = std::getenv("JEX_TEST_REPORT")) std::ofstream(report, std::ios::app) << "destroyed\n";
  }
  int32_t initialize(JEXOptions*) override { return 0; }
  int32_t update(JEXOptions*, int32_t, ProgressCallback, bool) override { return 0; }
  void getDeviceVersionString(JEXOptions*, int32_t, std::wstring&) override {}
  void getPackageVersionString(JEXOptions*, std::wstring&) override {}
  bool isPackageNewerThanDevice(JEXOptions*, int32_t) override { return false; }
  bool isCompatibleDevice(JEXOptions*, JEXDevice*, int32_t*) override { return false; }
  int32_t enumerateCompatibleDevices(JEXOptions*, DevicePointerArray*, IpAddressArray*) override { return 0; }
  DevicePointerArray* createDeviceList(DevicePointerArray** list) override { return *list = nullptr; }
  void destroyDeviceList(DevicePointerArray**) override {}
  void reserved(int32_t, int32_t) override {}
  int32_t passThroughA(int32_t value) override { return value; }
  int32_t passThroughB(int32_t value) override { return value; }
};

}  // namespace

extern "C" IUpdater* DllGetUpdater() {
  const char* mode = std::getenv("JEX_TEST_UPDATER");
  if (mode != nullptr && std::string(mode) == "null") return nullptr;
  return new TestUpdater;
}
