#pragma once
// How a device is named to the user: its name; its port name when it is attached by a port;
// its network address when it was found at an address the user named.
#include <string>

#include "Common/JEXDevice.h"

namespace run {

std::wstring displayName(const JEXDevice& device);

}  // namespace run
