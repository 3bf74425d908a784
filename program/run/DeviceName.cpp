/*
 * Chooses the text that names a device to the user by its type: the port name, the network
 * address, or otherwise the device's name.
 */
#include "program/run/DeviceName.h"

namespace run {

std::wstring displayName(const JEXDevice& device) {
  switch (device.getType()) {
    case device_type::kPort: return device.getPortName();
    case device_type::kNetworkAddress: return device.getIPAddress();
    default: return device.getName();
  }
}

}  // namespace run
